/*
 * Registers a wrapper around a screen's factory that fills the metrics before the factory can read
 * them.
 */
#include "shell/Screens.h"

#include "shell/Game.h"

namespace apex {

void addScreen(Game& game, const std::string& name, ScreenFactory factory) {
    game.registrations.scene(name, [&game, factory = std::move(factory)] {
        if (!game.screen.computed) game.screen = ScreenMetrics::compute(game.engine.display());
        return factory(game);
    });
}

}  // namespace apex
