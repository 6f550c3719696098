#include "race/PlayerCar.h"

#include <algorithm>
#include <cmath>

#include "levels/CarOutlines.h"
#include "race/Motion.h"
#include "race/RaceScene.h"
#include "race/Tuning.h"
#include "shell/Feedback.h"

namespace apex::race {

namespace {

// An image, or when its file is missing a plain rectangle of the same role,
// so the race stays playable; the display has already said which file failed.
plat::Obj controlImage(plat::Display& display, const char* path, double x, double y) {
    plat::Obj img = display.makeImage(path, x, y);
    if (img) return img;
    plat::Obj r = display.makeRect(x, y, kMissingControlSize, kMissingControlSize);
    r->fill = {1, 1, 1, 0.35};
    return r;
}

plat::Obj hitArea(plat::Display& display, const plat::Obj& image, double wFactor, double hFactor) {
    plat::Obj a = display.makeRect(image->x(), image->y(), wFactor * image->width, hFactor * image->height);
    a->alpha = kHitAreaAlpha;
    return a;
}

}  // namespace

plat::Obj Controls::area(Control c) const {
    switch (c) {
        case Control::Accelerator:
            return accelArea;
        case Control::Brake:
            return brake;
        case Control::Left:
            return leftArea;
        case Control::Right:
            return rightArea;
    }
    return nullptr;
}

void createControls(Race& race) {
    plat::Display& display = race.game.engine.display();
    const ScreenMetrics& s = race.game.screen;
    Controls& c = race.controls;
    c.acc = controlImage(display, "Images/acc.png", s.screenRight - kPedalsFromRight,
                         s.screenBottom - kAcceleratorFromBottom);
    c.brakeArrow =
        controlImage(display, "Images/arrow.png", s.screenRight - kPedalsFromRight, s.screenBottom - kBrakeFromBottom);
    c.brakeArrow->setRotation(90);
    c.leftArrow = controlImage(display, "Images/arrow.png", s.screenLeft + kLeftArrowFromLeft,
                               s.screenBottom - kArrowsFromBottom);
    c.leftArrow->setRotation(180);
    c.rightArrow = controlImage(display, "Images/arrow.png", s.screenLeft + kRightArrowFromLeft,
                                s.screenBottom - kArrowsFromBottom);
    c.rightArrow->setRotation(0);
    // Sizes from the images' own, unrotated size.
    c.accelArea = hitArea(display, c.acc, kAcceleratorAreaWidth, kAreaHeight);
    c.rightArea = hitArea(display, c.rightArrow, kArrowAreaWidth, kAreaHeight);
    c.leftArea = hitArea(display, c.leftArrow, kArrowAreaWidth, kAreaHeight);
    c.brake = hitArea(display, c.brakeArrow, kArrowAreaWidth, kAreaHeight);
    // "never": the player drives with keys or a gamepad; the controls stay
    // in place (the race's order of objects is the same) but are not drawn
    // and take no touches.
    if (!c.touchable(race.game.config))
        for (const plat::Obj& o :
             {c.acc, c.brakeArrow, c.leftArrow, c.rightArrow, c.accelArea, c.rightArea, c.leftArea, c.brake})
            o->visible = false;
}

bool Controls::touchable(const Config& config) { return config.touchControls != "never"; }

void removeControls(Controls& c) {
    for (plat::Obj* o :
         {&c.acc, &c.leftArrow, &c.rightArrow, &c.brakeArrow, &c.rightArea, &c.leftArea, &c.accelArea, &c.brake})
        if (*o) (*o)->destroy();
}

bool inInnerZone(const plat::DisplayObject& area, double x, double y) {
    double cx = area.x(), cy = area.y();
    double w = area.width * area.xScale, h = area.height * area.yScale;
    const double k = kInnerZoneHalf;
    return cx - k * w <= x && x <= cx + k * w && cy - k * h <= y && y <= cy + k * h;
}

void applyControl(RaceState& st, Control c, bool held) {
    switch (c) {
        case Control::Accelerator:
            st.accelHeld = false;
            if (held) {
                st.accelHeld = true;
                st.brakeHeld = false;
            }
            break;
        case Control::Brake:
            st.brakeHeld = held;
            break;
        case Control::Left:
            st.leftHeld = false;
            if (held) {
                st.leftHeld = true;
                st.rightHeld = false;
            }
            break;
        case Control::Right:
            st.rightHeld = false;
            if (held) {
                st.rightHeld = true;
                st.leftHeld = false;
            }
            break;
    }
}

void onControlTouch(RaceState& st, Control c, const plat::DisplayObject& area, const plat::TouchEvent& e) {
    bool pressing = e.phase == plat::TouchPhase::Began || e.phase == plat::TouchPhase::Moved;
    applyControl(st, c, pressing && inInnerZone(area, e.x, e.y));
}

// The player's car: the car1b outline as one polygon, density 1, no bounce or
// friction, no filter of its own (category 1, every mask bit).
plat::BodyDef playerCarBody() {
    plat::FixtureDef f;
    f.shape = plat::FixtureDef::Shape::Polygon;
    for (const auto& p : levels::kPlayerCarOutline) f.points.emplace_back(p[0], p[1]);
    f.density = 1;
    f.friction = 0;
    f.bounce = 0;
    f.filtered = false;
    plat::BodyDef def;
    def.dynamic = true;
    // The car is moved by hand every frame and the camera takes it back to the
    // centre, so its own pose hardly changes while the world shifts around it:
    // it must never fall asleep, or it would stop reporting what it touches.
    def.sleepingAllowed = false;
    // Its heading is the driving rule's alone. The world only holds the car
    // back where it overlaps something solid, and that push must not turn it:
    // against a wall the push acts on the corner that touches first, and the
    // car would swing round by a quarter turn within a second.
    def.fixedRotation = true;
    def.fixtures.push_back(std::move(f));
    return def;
}

double slowedByObstacle(double v, double dt) {
    double r = std::fabs(v * kObstacleLossPerMs * dt);
    if (v > kObstacleSlowest && v - r > kObstacleSlowest) return v - r;
    if (v < -kObstacleSlowest && v + r < -kObstacleSlowest) return v + r;
    return v;
}

void drivePlayer(Race& race) {
    RaceState& st = race.st;
    if (race.phase() != RacePhase::Playing || !race.playerCar) return;
    plat::DisplayObject& car = *race.playerCar;
    double v = st.carSpeed;
    double theta = car.rotation();
    const double dt = st.frameDelta;
    const double T = st.carTopSpeed;

    // Steering, growing with speed up to kFullSteeringSpeed.
    double s = std::min(std::fabs(v), kFullSteeringSpeed);
    double turn = st.carSteering * dt * kTurnDegPerMs * s;
    if (st.leftHeld) theta -= turn;
    if (st.rightHeld) theta += turn;
    // Wrap, and move with the speed from before this frame's changes.
    Pose pose = wrapAndMove(car.x(), car.y(), theta, v, dt);
    // Rolling drag.
    if (v > kDragAboveSpeed) v -= kPlayerDragPerMs * dt;
    // Off the road.
    if (!st.carOnRoad && v > kOffRoadShareOfTop * T) v -= kPlayerOffRoadLossPerMs * dt;
    // Accelerator: tapered forward, full pull out of reverse.
    if (st.accelHeld) {
        if (v > 0 && v < T)
            v += kSecondsPerMs * dt * st.carAccel * (T - v) / T;
        else if (v <= 0)
            v += kSecondsPerMs * dt * st.carBraking;
    }
    // Brake, then reverse up to kReverseShareOfTop of top speed.
    if (st.brakeHeld) {
        if (v > 0)
            v -= kSecondsPerMs * dt * st.carBraking;
        else if (std::fabs(v) < kReverseShareOfTop * T)
            v -= kSecondsPerMs * dt * st.carAccel;
    }
    // An obstacle holds the car back.
    if (st.carOnObstacle) v = slowedByObstacle(v, dt);
    // The new speed, heading and position.
    st.carSpeed = v;
    place(car, pose);
}

}  // namespace apex::race
