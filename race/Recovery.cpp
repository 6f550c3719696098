#include "race/Recovery.h"

#include <cmath>

#include "race/Opponent.h"
#include "race/RaceScene.h"

namespace apex::race {

namespace {

// Slow: under this many units a second over the ground, as the car really
// goes (40 in speed units): against a wall or the track's edge its speed may
// stay up while it goes nowhere. Off the road at full throttle a car still
// makes 30 % of its top speed, more than this; in a gravel trap, less.
constexpr double kSlowUnitsPerMs = 0.2;
constexpr double kSlowSmoothingMs = 500;  // the ground speed, smoothed over about this long
constexpr double kJumpUnitsPerMs = 5;     // top speeds stay under 2
// A path point counts as passed when the car is this near it and has reached
// it, as seen along the stretch to the point after.
constexpr double kPassedWithin = 400;
constexpr int kLookAhead = 3;  // points ahead that may count, for a car that cuts a corner
constexpr double kHintMs = 4000;

bool active(const Race& race) {
    return !race.game.options.autopilot && race.trackReady && race.playerCar && race.phase() == RacePhase::Playing &&
           !race.st.playerFinished;
}

}  // namespace

void Recovery::reset() {
    lastPoint_ = 0;
    underway_ = false;
    strandedMs_ = 0;
    groundSpeed_ = 0;
    tracked_ = false;
}

void Recovery::onFrame(Race& race) {
    if (!active(race) || underway_) return;
    const int n = race.pathPoints;
    const plat::DisplayObject& car = *race.playerCar;
    auto point = [&](int k) { return race.loadedTrack->findObject("path", "p" + std::to_string(k)); };
    // Points passed, in order; the car and the points share the screen's coordinates.
    for (int k = 1, next = lastPoint_ % n + 1; k <= kLookAhead; ++k, next = next % n + 1) {
        levels::TrackObject *p = point(next), *after = point(next % n + 1);
        if (!p || !after) break;
        double dx = car.x() - p->x(), dy = car.y() - p->y();
        bool reached = dx * (after->x() - p->x()) + dy * (after->y() - p->y()) >= 0;
        if (std::hypot(dx, dy) < kPassedWithin && reached) lastPoint_ = next;
    }
    // Stranded: off the road and slow over the ground.
    const ScreenMetrics& s = race.game.screen;
    const double tx = car.x() - (race.worldGroup->x() - s.centerX);
    const double ty = car.y() - (race.worldGroup->y() - s.centerY);
    const double dt = race.st.frameDelta;
    if (tracked_ && dt > 0) {
        // Faster than any car drives is a jump (a car put somewhere), no speed.
        const double speed = std::hypot(tx - lastX_, ty - lastY_) / dt;
        if (speed < kJumpUnitsPerMs) groundSpeed_ += (1 - std::exp(-dt / kSlowSmoothingMs)) * (speed - groundSpeed_);
    }
    lastX_ = tx;
    lastY_ = ty;
    tracked_ = true;
    if (!race.st.carOnRoad && groundSpeed_ < kSlowUnitsPerMs)
        strandedMs_ += dt;
    else
        strandedMs_ = 0;
    if (strandedMs_ >= kStrandedMs) start(race, true);
}

bool Recovery::onKey(Race& race, const plat::KeyEvent& e) {
    if (e.key == plat::Key::R && e.phase == plat::KeyPhase::Down && active(race) && !underway_) start(race, false);
    return false;
}

void Recovery::start(Race& race, bool byItself) {
    Game& game = race.game;
    underway_ = true;
    strandedMs_ = 0;
    if (!race.session->recoveryHintShown) {
        race.session->recoveryHintShown = true;
        if (byItself) {
            TextOptions o;
            o.scale = 0.7;
            o.align = TextAlign::Center;
            game.displayText(kHint, hintSlot, game.screen.centerX, game.screen.centerY + 150, o);
            Race* r = &race;
            race.after(kHintMs, [r] { r->game.removeText(r->recovery.hintSlot); });
        }
    }
    if (game.fader) {
        game.fader->raise();
        plat::TweenParams out;
        out.time = kFadeMs;
        out.alpha = 1;
        game.engine.tweens().to(game.fader, std::move(out));
    }
    // A timer, not the tween's end: leaving the race cancels it.
    Race* r = &race;
    race.after(kFadeMs, [r] { r->recovery.putBack(*r); });
}

void Recovery::putBack(Race& race) {
    underway_ = false;
    if (!race.playerCar || !race.loadedTrack || race.st.playerFinished) return;
    const int n = race.pathPoints;
    const ScreenMetrics& s = race.game.screen;
    // The start marker's layer stays where it was: its place on the screen is
    // its place on the track plus the camera's shift so far.
    const double shiftX = race.worldGroup->x() - s.centerX, shiftY = race.worldGroup->y() - s.centerY;
    double x, y;
    levels::TrackObject* next;
    if (lastPoint_ == 0) {
        x = race.startMarker->x() + shiftX;
        y = race.startMarker->y() + shiftY;
        next = race.loadedTrack->findObject("path", "p1");
    } else {
        levels::TrackObject* p = race.loadedTrack->findObject("path", "p" + std::to_string(lastPoint_));
        x = p->x();
        y = p->y();
        next = race.loadedTrack->findObject("path", "p" + std::to_string(lastPoint_ % n + 1));
    }
    plat::DisplayObject& car = *race.playerCar;
    car.setPosition(x, y);
    if (next && (next->x() != x || next->y() != y)) car.setRotation(bearing(next->x() - x, next->y() - y));
    race.st.carSpeed = 0;
    tracked_ = false;  // a jump, not a speed
    groundSpeed_ = 0;
    strandedMs_ = 0;
    if (race.game.fader) {
        plat::TweenParams in;
        in.time = kFadeMs;
        in.alpha = 0;
        race.game.engine.tweens().to(race.game.fader, std::move(in));
    }
}

}  // namespace apex::race
