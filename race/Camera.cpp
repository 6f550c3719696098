/*
 * Shifts and scales the display's view so that more of the track shows where the car is heading.
 * updateCamera eases a lead vector kept in race.camera towards the car's motion, then stretches it
 * to the screen's size; resetCamera clears both that vector and the view.
 */
#include "race/Camera.h"

#include <algorithm>
#include <cmath>

#include "race/Motion.h"
#include "race/RaceScene.h"
#include "race/Tuning.h"

namespace apex::race {

// Anything but the exact text "look-ahead", an empty value included, means centred.
CameraMode cameraMode(const std::string& configValue) {
    return configValue == "look-ahead" ? CameraMode::LookAhead : CameraMode::Centred;
}

const char* toString(CameraMode mode) { return mode == CameraMode::LookAhead ? "look-ahead" : "centred"; }

// Only sets the flags; nothing here clears them.
void markWorldInView(Race& race) {
    auto mark = [](const plat::Obj& o) {
        if (o) o->inView = true;
    };
    mark(race.worldGroup);
    mark(race.playerCar);
    if (race.loadedTrack)
        for (levels::TrackLayer l : levels::kLayers)
            if (levels::Layer* layer = race.loadedTrack->layer(l))
                for (levels::TrackObject* o : layer->objects) mark(o->display);
}

void updateCamera(Race& race) {
    CameraState& cam = race.camera;
    plat::Display::View& view = race.game.engine.display().view;
    const ScreenMetrics& s = race.game.screen;
    view.centreX = s.centerX;
    view.centreY = s.centerY;
    if (cam.mode != CameraMode::LookAhead || !race.playerCar) {
        view.x = view.y = 0;
        view.scale = 1;
        return;
    }
    const RaceState& st = race.st;
    // Where the car is heading (backwards when reversing), by how much of its top speed.
    double share = st.carTopSpeed > 0 ? std::clamp(st.carSpeed / st.carTopSpeed, -1.0, 1.0) : 0;
    double h = race.playerCar->rotation() * kDegToRad;
    // Rotation 0 points up the screen, where y falls, hence the minus on the cosine.
    double targetX = std::sin(h) * share, targetY = -std::cos(h) * share;
    // Exponential easing depends on elapsed time, not frame count: two 10 ms frames close the same
    // gap as one of 20 ms.
    double k = 1 - std::exp(-std::max(0.0, st.frameDelta) / kLookAheadEaseMs);
    cam.leadX += (targetX - cam.leadX) * k;
    cam.leadY += (targetY - cam.leadY) * k;
    double amount = std::hypot(cam.leadX, cam.leadY);
    double lead = 0;
    if (amount > 1e-9) {
        // From the centre to the screen's edge in that direction.
        double ux = cam.leadX / amount, uy = cam.leadY / amount;
        double halfW = s.screenWidth / 2, halfH = s.screenHeight / 2;
        // The nearer edge wins: on a 1280 by 720 screen, straight up gives 360 and straight right
        // 640. The 1e18 avoids dividing by a component near zero.
        double toEdge = std::min(std::fabs(ux) > 1e-9 ? halfW / std::fabs(ux) : 1e18,
                                 std::fabs(uy) > 1e-9 ? halfH / std::fabs(uy) : 1e18);
        lead = kLookAheadLead * std::min(amount, 1.0) * toEdge;
        view.x = -ux * lead;
        view.y = -uy * lead;
    } else {
        view.x = view.y = 0;
    }
    // Constant in this mode, even when the car stands still.
    view.scale = 1 - kLookAheadZoomOut;
}

void resetCamera(Race& race) {
    race.camera.leadX = race.camera.leadY = 0;
    race.game.engine.display().view = plat::Display::View{};
}

}  // namespace apex::race
