#include "shell/BackKey.h"

#include "shell/Feedback.h"
#include "shell/Game.h"

namespace apex {

void openPauseDialog(Game& game) {
    // The engine is silent while the race stands still, and sounds again at
    // the volume it had as soon as the dialog closes.
    plat::Audio& audio = game.engine.audio();
    const double engineVolume = audio.volume(kEngineChannel);
    audio.setVolume(kEngineChannel, 0);
    game.engine.alerts().show("GAME PAUSED", "Game is paused. Resume or quit?", {"RESUME", "QUIT"},
                              [&game, engineVolume](int button) {
                                  game.engine.audio().setVolume(kEngineChannel, engineVolume);
                                  // Closed without a button (Escape) is RESUME too:
                                  // the race never stays paused without its dialog.
                                  if (button == 1 || button == 0) {
                                      game.gameState = "playing";
                                  } else if (button == 2) {
                                      fadeOut(game, kFadeMs);
                                      game.engine.scenes().change("tracks");
                                  }
                              });
}

bool onBackKey(Game& game, const plat::KeyEvent& e) {
    game.log("key " + e.phase + ": " + e.keyName);
    if (e.keyName != "back" || e.phase != "up") return false;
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
