#include "race/RaceDisplay.h"

#include <cmath>

#include "race/RaceScene.h"
#include "shell/NumberFormat.h"

namespace apex::race {

namespace {

constexpr double kMarkEveryMs = 50;
constexpr double kReadoutEveryMs = 100;
constexpr double kMarkHeight = 20;

void makeSkidMark(Race& race) {
    if (!race.playerCar || !race.worldGroup) return;
    plat::Engine& engine = race.game.engine;
    const plat::DisplayObject& car = *race.playerCar;
    // Made straight in the world, on top of what is there, at the same place
    // on the screen (made on the stage and moved, it would be searched for
    // among every object of the track first).
    plat::Obj mark = engine.display().makeImage("Images/marks.png", car.x() - race.worldGroup->x(),
                                                car.y() - race.worldGroup->y(), race.worldGroup.get());
    if (!mark) return;
    mark->height = kMarkHeight;
    mark->setRotation(car.rotation());
    plat::TweenParams fade;
    fade.delay = 300;
    fade.time = 290;
    fade.alpha = 0;
    engine.tweens().to(mark, std::move(fade));
    plat::TweenParams life;
    life.time = 600;
    std::weak_ptr<plat::DisplayObject> weak = mark;
    life.onComplete = [weak] {
        if (auto m = weak.lock()) m->destroy();
    };
    engine.tweens().to(mark, std::move(life));
}

}  // namespace

std::string speedText(double carSpeed) { return "v: " + formatNumber(std::fabs(std::floor(0.8 * carSpeed))) + " km/h"; }

std::string timeText(double raceTime) { return "time: " + formatNumber(std::floor(raceTime / 100) / 10); }

void updateRaceDisplay(Race& race) {
    RaceState& st = race.st;
    Game& game = race.game;
    const double dt = st.frameDelta;
    // 1. Racing time toward the rating prompt, and the engine following the pedal.
    if (race.phase() == RacePhase::Playing && !st.playerFinished) {
        game.playerData.ratingTimeMs += dt;
        if (st.accelHeld && st.engineVolume < 0.8) st.engineVolume += 0.003 * dt;
        if (!st.accelHeld && st.engineVolume > 0.6) st.engineVolume -= 0.003 * dt;
        game.sounds.setVolume(Sound::Engine, st.engineVolume);
    }
    // 2.
    st.markTimer += dt;
    st.readoutTimer += dt;
    // 3. A skid mark in every state, standing or not.
    if (st.markTimer > kMarkEveryMs) {
        st.markTimer = 0;
        makeSkidMark(race);
    }
    // 4. Both read-outs, plain, at the top.
    if (st.readoutTimer > kReadoutEveryMs) {
        st.readoutTimer = 0;
        const ScreenMetrics& s = game.screen;
        TextOptions o;
        o.scale = 0.8;
        game.displayText(speedText(st.carSpeed), race.speedSlot, s.screenLeft + 30, s.screenTop + 60, o);
        game.displayText(timeText(st.raceTime), race.timeSlot, s.screenRight - 450, s.screenTop + 60, o);
    }
}

}  // namespace apex::race
