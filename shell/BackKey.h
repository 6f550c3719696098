// The device back key: every key event is logged, and the back key's release
// goes to the screen shown, which knows what it means there.
#pragma once

#include "platform/Events.h"

namespace apex {

class Game;

// Logs every key event; hands "back" released to the current screen and consumes it.
bool onKey(Game& game, const plat::KeyEvent& e);

}  // namespace apex
