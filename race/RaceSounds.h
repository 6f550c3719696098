// What the race sounds like besides the engine's volume (RaceDisplay): the
// engine's pitch following the car's speed, a tyre squeal while the car turns
// hard at speed, a thud on knocking into a wall or the other car, louder the
// faster the knock, and a splash or a scrape on water, oil and sand. None of
// it touches the race's rules; with sounds off nothing plays (Sounds).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Events.h"

namespace plat {
struct Texture;
}

namespace apex::race {

struct Race;

// The engine's playback rate at a share of top speed (0..1).
double enginePitch(double speedShare);

class RaceSounds {
public:
    // Every frame after the rules.
    void update(Race& race);
    // A contact of the player's car beginning: the other object's picture tells what it is.
    void onContact(Race& race, const plat::DisplayObject* other);
    // The race's screen goes: the squeal stops.
    void stop(Race& race);
    bool squealing() const { return squealing_; }

private:
    enum class Surface { Nothing, Wall, Water, Sand };
    // What the object's picture stands for, told by its file name once a
    // picture: a car running over the road begins a contact every few frames.
    Surface surfaceOf(const plat::DisplayObject& other);
    static Surface surfaceOfPicture(const std::string& path);
    std::vector<std::pair<std::shared_ptr<plat::Texture>, Surface>> surfaces_;
    bool squealing_ = false;
};

}  // namespace apex::race
