// What the race sounds like besides the engine's volume (RaceDisplay): the
// engine's pitch following the car's speed, a tyre squeal while the car turns
// hard at speed, a thud on knocking into a wall or the other car, louder the
// faster the knock, and a splash or a scrape on water, oil and sand. None of
// it touches the race's rules; with sounds off nothing plays (Sounds).
#pragma once

#include "platform/Events.h"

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
    bool squealing_ = false;
};

}  // namespace apex::race
