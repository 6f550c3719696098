/*
 * Maps keys to the four driving controls and passes their presses and releases to the same held
 * flags that touches set, for the driving rule to read.
 */
#include "race/Keyboard.h"

#include "race/RaceState.h"

namespace apex::race {

std::optional<Control> controlForKey(plat::Key key) {
    switch (key) {
        case plat::Key::Up:
        case plat::Key::W:
            return Control::Accelerator;
        case plat::Key::Down:
        case plat::Key::S:
            return Control::Brake;
        case plat::Key::Left:
        case plat::Key::A:
            return Control::Left;
        case plat::Key::Right:
        case plat::Key::D:
            return Control::Right;
        default:
            return std::nullopt;
    }
}

bool onRaceKey(RaceState& st, const plat::KeyEvent& e) {
    auto control = controlForKey(e.key);
    // Any phase other than Down counts as a release; a key without a control leaves the race state
    // untouched.
    if (control) pressControl(st, *control, e.phase == plat::KeyPhase::Down);
    return false;
}

}  // namespace apex::race
