#include "race/RaceDisplay.h"

#include <cmath>

#include "race/RaceScene.h"
#include "race/Tuning.h"
#include "shell/NumberFormat.h"

namespace apex::race {

namespace {

void makeSkidMark(Race& race) {
    if (!race.playerCar || !race.worldGroup) return;
    plat::Engine& engine = race.game.engine;
    const plat::DisplayObject& car = *race.playerCar;
    // Made straight in the world, on top of what is there, at the same place
    // on the screen (made on the stage and moved, it would be searched for
    // among every object of the track first).
    // The picture is looked up once a race (a mark every 50 ms); one that
    // cannot be loaded is asked for each time, with its console line.
    std::string why;
    if (!race.markPicture) race.markPicture = engine.display().textures().get("Images/marks.png", why);
    const double x = car.x() - race.worldGroup->x(), y = car.y() - race.worldGroup->y();
    plat::Obj mark = race.markPicture ? engine.display().makeImage(race.markPicture, x, y, race.worldGroup.get())
                                      : engine.display().makeImage("Images/marks.png", x, y, race.worldGroup.get());
    if (!mark) return;
    mark->height = kMarkHeight;
    mark->setRotation(car.rotation());
    plat::TweenParams fade;
    fade.delay = kMarkFadeAfterMs;
    fade.time = kMarkFadeMs;
    fade.alpha = 0;
    engine.tweens().to(mark, std::move(fade));
    // A tween's handler runs only while its object is on the display (the
    // tween of one removed or gone ends silently), so the mark is reached by
    // its address: a handler that small is kept in place, where a weak
    // reference would be a trip to the allocator with every mark.
    plat::TweenParams life;
    life.time = kMarkLifeMs;
    life.onComplete = [m = mark.get()] { m->destroy(); };
    engine.tweens().to(mark, std::move(life));
}

}  // namespace

std::string speedText(double carSpeed) {
    std::string text = "v: ";
    appendNumber(text, std::fabs(std::floor(kKmhPerSpeed * carSpeed)));
    text += " km/h";
    return text;
}

double tenthsOfSeconds(double ms) { return std::floor(ms / 100) / 10; }

// As formatNumber(tenthsOfSeconds(raceTime)), from the whole tenths.
std::string timeText(double raceTime) {
    std::string text = "time: ";
    appendTenths(text, std::floor(raceTime / 100));
    return text;
}

void updateRaceDisplay(Race& race) {
    RaceState& st = race.st;
    Game& game = race.game;
    const double dt = st.frameDelta;
    // Racing time toward the rating prompt, and the engine following the pedal.
    if (race.phase() == RacePhase::Playing && !st.playerFinished) {
        game.playerData.ratingTimeMs += dt;
        if (st.accelHeld && st.engineVolume < kEngineVolumeHeld) st.engineVolume += kEngineVolumePerMs * dt;
        if (!st.accelHeld && st.engineVolume > kEngineVolumeIdle) st.engineVolume -= kEngineVolumePerMs * dt;
        game.sounds.setVolume(Sound::Engine, st.engineVolume);
    }
    // The clocks of the skid marks and the read-outs run in every state.
    st.markTimer += dt;
    st.readoutTimer += dt;
    // A skid mark in every state, standing or not.
    if (st.markTimer > kMarkEveryMs) {
        st.markTimer = 0;
        makeSkidMark(race);
    }
    // Both read-outs, plain, at the top.
    if (st.readoutTimer > kReadoutEveryMs) {
        st.readoutTimer = 0;
        const ScreenMetrics& s = game.screen;
        TextOptions o;
        o.scale = kReadoutScale;
        game.displayText(speedText(st.carSpeed), race.speedSlot, s.screenLeft + kSpeedFromLeft,
                         s.screenTop + kReadoutFromTop, o);
        game.displayText(timeText(st.raceTime), race.timeSlot, s.screenRight - kTimeFromRight,
                         s.screenTop + kReadoutFromTop, o);
    }
}

}  // namespace apex::race
