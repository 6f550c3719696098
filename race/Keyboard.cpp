#include "race/Keyboard.h"

#include "race/RaceState.h"

namespace apex::race {

std::optional<Control> controlForKey(const std::string& keyName) {
    if (keyName == "up" || keyName == "w") return Control::Accelerator;
    if (keyName == "down" || keyName == "s") return Control::Brake;
    if (keyName == "left" || keyName == "a") return Control::Left;
    if (keyName == "right" || keyName == "d") return Control::Right;
    return std::nullopt;
}

bool onRaceKey(RaceState& st, const plat::KeyEvent& e) {
    auto control = controlForKey(e.keyName);
    if (!control) return false;
    if (e.phase == "down")
        pressControl(st, *control, true);
    else if (e.phase == "up")
        pressControl(st, *control, false);
    return false;
}

}  // namespace apex::race
