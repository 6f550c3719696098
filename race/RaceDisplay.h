// The race display, fed every frame after the frame clock: the rating
// counter, the engine's volume, the skid marks and the two read-outs.
#pragma once

#include <string>

namespace apex::race {

struct Race;

// "v: 8 km/h": the size of the floor of 0.8 × speed.
std::string speedText(double carSpeed);
// "time: 12.3": seconds cut down to tenths.
std::string timeText(double raceTime);

// Everything of the frame handler after the frame clock.
void updateRaceDisplay(Race& race);

}  // namespace apex::race
