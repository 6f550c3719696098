#include "race/PlayerCar.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "race/RaceScene.h"

namespace apex::race {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

// An image, or when its file is missing a plain rectangle of the same role,
// so the race stays playable; the display has already said which file failed.
plat::Obj controlImage(plat::Display& display, const char* path, double x, double y) {
    plat::Obj img = display.makeImage(path, x, y);
    if (img) return img;
    plat::Obj r = display.makeRect(x, y, 100, 100);
    r->fill = {1, 1, 1, 0.35};
    return r;
}

plat::Obj hitArea(plat::Display& display, const plat::Obj& image, double wFactor, double hFactor) {
    plat::Obj a = display.makeRect(image->x(), image->y(), wFactor * image->width, hFactor * image->height);
    a->alpha = 0.01;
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
    c.acc = controlImage(display, "Images/acc.png", s.screenRight - 150, s.screenBottom - 100);
    c.brakeArrow = controlImage(display, "Images/arrow.png", s.screenRight - 150, s.screenBottom - 300);
    c.brakeArrow->setRotation(90);
    c.leftArrow = controlImage(display, "Images/arrow.png", s.screenLeft + 150, s.screenBottom - 100);
    c.leftArrow->setRotation(180);
    c.rightArrow = controlImage(display, "Images/arrow.png", s.screenLeft + 440, s.screenBottom - 100);
    c.rightArrow->setRotation(0);
    // Sizes from the images' own, unrotated size.
    c.accelArea = hitArea(display, c.acc, 4, 2);
    c.rightArea = hitArea(display, c.rightArrow, 2.5, 2);
    c.leftArea = hitArea(display, c.leftArrow, 2.5, 2);
    c.brake = hitArea(display, c.brakeArrow, 2.5, 2);
}

void removeControls(Controls& c) {
    for (plat::Obj* o :
         {&c.acc, &c.leftArrow, &c.rightArrow, &c.brakeArrow, &c.rightArea, &c.leftArea, &c.accelArea, &c.brake})
        if (*o) (*o)->destroy();
}

bool inInnerZone(const plat::DisplayObject& area, double x, double y) {
    double cx = area.x(), cy = area.y();
    double w = area.width * area.xScale, h = area.height * area.yScale;
    return cx - 0.4 * w <= x && x <= cx + 0.4 * w && cy - 0.4 * h <= y && y <= cy + 0.4 * h;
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

// The player's car: one polygon, density 1, no bounce or friction, no filter
// of its own (category 1, every mask bit).
plat::BodyDef playerCarBody() {
    plat::FixtureDef f;
    f.shape = plat::FixtureDef::Shape::Polygon;
    f.points = {{-1, -63}, {19, -56}, {25, -32}, {25, 49}, {2, 58}, {-26, 49}, {-27, -33}, {-21, -55}};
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
    def.fixtures.push_back(std::move(f));
    return def;
}

double slowedByObstacle(double v, double dt) {
    double r = std::fabs(v * 0.005 * dt);
    if (v > 30 && v - r > 30) return v - r;
    if (v < -30 && v + r < -30) return v + r;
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

    // 1. Steering grows with speed up to 50.
    double s = std::min(std::fabs(v), 50.0);
    double turn = st.carSteering * dt * 0.003 * s;
    if (st.leftHeld) theta -= turn;
    if (st.rightHeld) theta += turn;
    // 2. Wrap, each once.
    if (theta > 360) theta -= 360;
    if (theta < 0) theta += 360;
    // 3. Move with the speed from before this frame's changes.
    double x = car.x() + std::sin(theta * kDegToRad) * v * dt * 0.005;
    double y = car.y() - std::cos(theta * kDegToRad) * v * dt * 0.005;
    // 4. Rolling drag.
    if (v > 5) v -= 0.01 * dt;
    // 5. Off the road.
    if (!st.carOnRoad && v > 0.3 * T) v -= 0.2 * dt;
    // 6. Accelerator: tapered forward, full pull out of reverse.
    if (st.accelHeld) {
        if (v > 0 && v < T)
            v += 0.001 * dt * st.carAccel * (T - v) / T;
        else if (v <= 0)
            v += 0.001 * dt * st.carBraking;
    }
    // 7. Brake, then reverse up to 30 % of top speed.
    if (st.brakeHeld) {
        if (v > 0)
            v -= 0.001 * dt * st.carBraking;
        else if (std::fabs(v) < 0.3 * T)
            v -= 0.001 * dt * st.carAccel;
    }
    // 8. Obstacle.
    if (st.carOnObstacle) v = slowedByObstacle(v, dt);
    // 9. Store.
    st.carSpeed = v;
    car.setRotation(theta);
    car.setPosition(x, y);
}

}  // namespace apex::race
