#include "race/Registration.h"

#include "race/RaceScene.h"
#include "shell/Game.h"
#include "shell/Screens.h"

namespace apex {

void registerRaceScreen(Game& game) {
    // As the race comes in: several fingers at once, and a world without
    // gravity (the track's own settings replace the iterations when it loads).
    game.engine.enableMultitouch(true);
    game.engine.physics().setGravity(0, 0);
    game.engine.physics().setIterations(4, 2);

    std::shared_ptr<race::AutopilotRun> run;
    if (game.options.autopilot) {
        run = std::make_shared<race::AutopilotRun>(game);
        game.registrations.listener(game.engine.addFrameListener([run](const plat::FrameEvent&) { run->onFrame(); }));
    }
    addScreen(game, "play", [run](Game& g) { return std::make_unique<race::PlayScene>(g, run.get()); });
}

}  // namespace apex
