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
    // One session for every race of the run; it answers for the race in the dump.
    auto session = std::make_shared<race::RaceSession>();
    game.registrations.dumpSection("race", [session] { return session->dump(); });
    game.addGlobals([session](nlohmann::json& globals) { session->addGlobals(globals); });
    auto deck = std::make_shared<race::TapeDeck>(game);  // --record, --replay
    addScreen(game, "play", [run, session, deck](Game& g) {
        auto scene = std::make_unique<race::PlayScene>(g, session, run.get());
        scene->race().tape.deck = deck.get();
        return scene;
    });
}

}  // namespace apex
