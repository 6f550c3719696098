#include "shell/BackKey.h"

#include "shell/Feedback.h"
#include "shell/Game.h"

namespace apex {

void openPauseDialog(Game& game) {
    game.engine.alerts().show("GAME PAUSED", "Game is paused. Resume or quit?", {"RESUME", "QUIT"},
                              [&game](int button) {
                                  if (button == 1) {
                                      game.gameState = "playing";
                                  } else if (button == 2) {
                                      fadeOut(game, kFadeMs);
                                      game.engine.scenes().change("tracks");
                                  }
                              });
}

bool onBackKey(Game& game, const plat::KeyEvent& e) {
    game.log(std::string("key ") + plat::keyPhaseName(e.phase) + ": " + e.name());
    if (e.key != plat::Key::Back || e.phase != plat::KeyPhase::Up) return false;
    const std::string screen = game.engine.scenes().currentName();
    if (screen == "menu2") {
        game.engine.alerts().show("EXIT?", "Do you want to exit the game?", {"CANCEL", "EXIT"}, [&game](int button) {
            if (button == 2) game.engine.requestExit(0);
        });
    } else if (screen == "play") {
        game.gameState = "paused";
        openPauseDialog(game);
    } else if (screen == "garage" || screen == "tracks") {
        // No click and no press animation here. A screen left meanwhile (its
        // own go button was faster) is not sent back.
        fadeOut(game, kFadeMs);
        game.engine.timers().after(kFadeMs, [&game, screen] {
            if (game.engine.scenes().currentName() == screen) game.engine.scenes().change("menu2");
        });
    }
    // "menu": the title screen's own handler ends the program.
    return true;
}

}  // namespace apex
