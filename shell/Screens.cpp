#include "shell/Screens.h"

#include "shell/Game.h"

namespace apex {

void addScreen(Game& game, const std::string& name, ScreenFactory factory) {
    game.engine.scenes().registerScene(name, [&game, factory = std::move(factory)] {
        if (!game.screen.computed) game.screen = ScreenMetrics::compute(game.engine.display());
        return factory(game);
    });
}

void registerAllScreens(Game& game) {
    for (const char* name : {"menu", "menu2", "tracks", "garage", "play"})
        addScreen(game, name, [](Game&) { return std::make_unique<StandInScene>(); });
}

}  // namespace apex
