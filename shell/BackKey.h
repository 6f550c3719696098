// The device back key, handled by the current screen, and the race's pause
// dialog (opened by the back key and by the race's pause area alike).
#pragma once

#include "platform/Events.h"

namespace apex {

class Game;

// Logs every key event; acts on "back" released and consumes it.
bool onBackKey(Game& game, const plat::KeyEvent& e);
// "GAME PAUSED": "RESUME" sets "playing"; "QUIT" fades out and goes to "tracks"
// at once, without waiting for the fade.
void openPauseDialog(Game& game);

}  // namespace apex
