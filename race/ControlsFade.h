// The touch controls step aside while the car is driven by keyboard or
// gamepad: after a few seconds of driving without a touch their pictures fade
// out, and the next touch or mouse move brings them back at once. Their hit
// areas stay where they are and keep taking touches, so a touch always drives.
#pragma once

namespace plat {
struct TouchEvent;
}

namespace apex::race {

struct Race;

class ControlsFade {
public:
    // Every frame: fades the controls' pictures when they have gone untouched
    // for a while as the car is driven.
    void update(Race& race);
    // Any touch on a control: back at once.
    void onTouch(Race& race, const plat::TouchEvent& e);
    // The mouse moved over the window: whoever holds it may want to click.
    void onPointerMoved(Race& race);
    double alpha() const { return alpha_; }

private:
    void showAgain(Race& race);
    void apply(Race& race) const;
    double untouchedDrivingMs_ = 0;
    int touchesHeld_ = 0;
    double alpha_ = 1;
};

}  // namespace apex::race
