// Screen feedback shared by every screen: fades of the black `fader`, the
// press animation of buttons, the click.
#pragma once

#include <functional>

#include "platform/Display.h"

namespace apex {

class Game;

constexpr double kFadeMs = 400;
constexpr double kSlowFadeMs = 1000;  // entering the garage and the race
constexpr double kPressMs = 100;      // to scale 1.2, and as long back to 1
// An area nobody sees that still takes touches and taps (at alpha 0 it would take none).
constexpr double kHitAreaAlpha = 0.01;

// Leaving: tweens `fader` to alpha 1 over `ms`, then calls `done` (if any).
void fadeOut(Game& game, double ms, std::function<void()> done = {});
// Entering: cancels any tween of `fader`, tweens it to alpha 0, brings it to
// the front.
void fadeIn(Game& game, double ms);
// The tapped button scales to 1.2 over 100 ms and back over 100 ms; `done`
// runs when that ends, 200 ms after the tap.
void pressAnimation(Game& game, const plat::Obj& button, std::function<void()> done = {});
void click(Game& game);

}  // namespace apex
