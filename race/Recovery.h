// The way back to the track. When the player's car has been off the road and
// slow over the ground for a few seconds, or on the R key (a gamepad's Y button
// presses it too), the screen fades out and in again and the car stands on the
// racing line at the last path point it passed, facing the next one, at rest.
// The first time it happens by itself the race says how to do it by hand.
//
// Only the player's own driving is helped: with the autopilot at the wheel
// there is no way back (it gets itself unstuck), and the opponent never needs
// one.
#pragma once

#include "platform/Events.h"
#include "shell/BitmapText.h"

namespace apex::race {

struct Race;

class Recovery {
public:
    static constexpr double kStrandedMs = 3000;  // off the road and slow this long
    static constexpr double kFadeMs = 250;       // out, then as long back in
    static constexpr const char* kHint = "R: back to the track";

    void reset();
    // Every frame, after the camera step: the path points passed, and how
    // long the car has been stranded.
    void onFrame(Race& race);
    // R pressed: the way back at once. Never consumes the key.
    bool onKey(Race& race, const plat::KeyEvent& e);

    // The last path point passed, 1 to N; 0 before "p1" (the way back then
    // leads to the start marker).
    int lastPoint() const { return lastPoint_; }
    bool underway() const { return underway_; }
    double strandedMs() const { return strandedMs_; }

    GlyphSlot hintSlot;

private:
    void start(Race& race, bool byItself);
    void putBack(Race& race);
    int lastPoint_ = 0;
    bool underway_ = false;
    double strandedMs_ = 0;
    double groundSpeed_ = 0;        // units per ms the car really goes, smoothed
    double lastX_ = 0, lastY_ = 0;  // where it was on the track in the last frame
    bool tracked_ = false;
};

}  // namespace apex::race
