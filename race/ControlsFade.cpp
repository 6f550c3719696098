/*
 * Holds one opacity for the pictures of the four driving controls and writes it to them only when
 * it changes. The per-frame update counts driving time without a finger down and lowers the
 * opacity once enough has passed, while touch and mouse events zero that count and restore the
 * pictures in one step.
 */
#include "race/ControlsFade.h"

#include <algorithm>

#include "race/RaceScene.h"
#include "race/Tuning.h"

namespace apex::race {

void ControlsFade::update(Race& race) {
    const RaceState& st = race.st;
    bool driving = st.accelHeld || st.brakeHeld || st.leftHeld || st.rightHeld;
    if (touchesHeld_ > 0)
        untouchedDrivingMs_ = 0;
    else if (driving)
        untouchedDrivingMs_ += st.frameDelta;
    // "always": the on-screen controls stay drawn whatever drives the car;
    // "auto" lets them step aside.
    const bool stayDrawn = race.game.config.touchControls == "always";
    double target = !stayDrawn && untouchedDrivingMs_ >= kControlsFadeAfterMs ? 0 : 1;
    if (alpha_ == target) return;
    alpha_ = target == 0 ? std::max(0.0, alpha_ - st.frameDelta / kControlsFadeMs) : 1;
    apply(race);
}

// The floor at 0 absorbs an end whose start was not counted; at -1 the next finger down would
// count as none and the pictures could fade under it.
void ControlsFade::onTouch(Race& race, const plat::TouchEvent& e) {
    if (e.phase == plat::TouchPhase::Began)
        ++touchesHeld_;
    else if (e.phase != plat::TouchPhase::Moved)
        touchesHeld_ = std::max(0, touchesHeld_ - 1);
    showAgain(race);
}

void ControlsFade::onPointerMoved(Race& race) { showAgain(race); }

void ControlsFade::showAgain(Race& race) {
    untouchedDrivingMs_ = 0;
    if (alpha_ != 1) {
        alpha_ = 1;
        apply(race);
    }
}

void ControlsFade::apply(Race& race) const {
    const Controls& c = race.controls;
    for (const plat::Obj& picture : {c.acc, c.brakeArrow, c.leftArrow, c.rightArrow})
        if (picture) picture->alpha = alpha_;
}

}  // namespace apex::race
