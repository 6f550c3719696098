// Driving with the keyboard (and any gamepad, which the window turns into the
// same key events): Up/W accelerator, Down/S brake, Left/A and Right/D; R (a
// gamepad's Y) is the way back to the track, race/Recovery.h.
#pragma once

#include <optional>

#include "platform/Events.h"
#include "race/PlayerCar.h"

namespace apex::race {

struct RaceState;

std::optional<Control> controlForKey(plat::Key key);

// A key going down presses its control as a touch beginning in the control's
// inner zone would; going up releases it as the end of that touch. Keys are
// never consumed, so the back key and the log see every one.
bool onRaceKey(RaceState& st, const plat::KeyEvent& e);

}  // namespace apex::race
