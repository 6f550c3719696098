/*
 * Turns the race's state into sounds. Each frame sets the engine's playback rate from the car's
 * share of its top speed and starts or stops the squeal; each contact looks up the touched
 * object's surface and plays its sound at a volume that follows the same share. The remembered
 * squeal state makes play and stop happen only on a change, and ending the race resets it together
 * with the surface cache.
 */
#include "race/RaceSounds.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "race/RaceScene.h"
#include "race/Tuning.h"

namespace apex::race {

namespace {

double speedShare(const RaceState& st) {
    // Reversing counts like driving forwards: -50 with a top speed of 200 gives 0.25. A top speed
    // of zero gives 0 instead of a division by zero.
    return st.carTopSpeed > 0 ? std::clamp(std::fabs(st.carSpeed) / st.carTopSpeed, 0.0, 1.0) : 0;
}

}  // namespace

double enginePitch(double speedShare) {
    return kEnginePitchIdle + (kEnginePitchTop - kEnginePitchIdle) * std::clamp(speedShare, 0.0, 1.0);
}

void RaceSounds::update(Race& race) {
    const RaceState& st = race.st;
    Sounds& sounds = race.game.sounds;
    double share = speedShare(st);
    sounds.setRate(Sound::Engine, enginePitch(share));
    // Turning hard at speed lays the skid marks hard: the tyres squeal.
    bool turning = st.leftHeld != st.rightHeld;
    // Left and right held together count as not turning. Pausing or finishing makes this false
    // too, so the squeal ends in that frame.
    bool squeal = race.phase() == RacePhase::Playing && !st.playerFinished && turning && share >= kSquealFromShare;
    if (squeal && !squealing_) sounds.play(Sound::Squeal);
    if (!squeal && squealing_) sounds.stop(Sound::Squeal);
    squealing_ = squeal;
    if (squeal) sounds.setVolume(Sound::Squeal, std::min(1.0, share));
}

void RaceSounds::onContact(Race& race, const plat::DisplayObject* other) {
    if (!other || race.phase() != RacePhase::Playing) return;
    Sounds& sounds = race.game.sounds;
    double share = speedShare(race.st);
    switch (surfaceOf(*other)) {
        case Surface::Wall:
            // The faster the knock, the more speed it takes away, the louder.
            sounds.play(Sound::Thud);
            // The lower bound keeps a knock at almost no speed from being silent.
            sounds.setVolume(Sound::Thud, std::clamp(share, kThudQuietest, 1.0));
            break;
        case Surface::Water:
            sounds.play(Sound::Splash);
            sounds.setVolume(Sound::Splash, std::clamp(share, kThudQuietest, 1.0));
            break;
        case Surface::Sand:
            sounds.play(Sound::Scrape);
            sounds.setVolume(Sound::Scrape, std::clamp(share, kThudQuietest, 1.0));
            break;
        case Surface::Nothing:
            break;
    }
}

// What the car has run into, by its picture; the lines, the road and the
// racing line's points make no sound.
RaceSounds::Surface RaceSounds::surfaceOfPicture(const std::string& p) {
    auto is = [&p](const char* file) { return p.ends_with(file); };
    if (is("obst4.png") || is("obst5.png")) return Surface::Water;  // oil, water
    if (is("obst1.png")) return Surface::Sand;                      // gravel
    for (const char* wall : {"barrier.png", "barrier_l.png", "obst2.png", "obst3.png", "tree.png", "rock1.png",
                             "rock3.png", "blockade.png"})
        if (is(wall)) return Surface::Wall;
    // The other car, whatever its picture.
    std::size_t slash = p.find_last_of('/');
    // Only the file name's first three letters count: "a/car2.png" is a wall, "car/road.png" is
    // not.
    if (p.compare(slash == std::string::npos ? 0 : slash + 1, 3, "car") == 0) return Surface::Wall;
    return Surface::Nothing;
}

RaceSounds::Surface RaceSounds::surfaceOf(const plat::DisplayObject& other) {
    if (!other.texture) return Surface::Nothing;
    for (const auto& [picture, surface] : surfaces_)
        if (picture == other.texture) return surface;
    const Surface surface = surfaceOfPicture(other.texture->path);
    // The entry shares ownership of the texture, so its address cannot be reused by another
    // picture while it is a key here.
    surfaces_.emplace_back(other.texture, surface);
    return surface;
}

void RaceSounds::stop(Race& race) {
    if (squealing_) race.game.sounds.stop(Sound::Squeal);
    squealing_ = false;
    surfaces_.clear();
}

}  // namespace apex::race
