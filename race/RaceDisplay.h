// The race display, fed every frame after the frame clock: the rating
// counter, the engine's volume, the skid marks and the two read-outs.
#pragma once

#include <string>

namespace apex::race {

struct Race;

// "v: 8 km/h": the size of the floor of 0.8 × speed.
std::string speedText(double carSpeed);
// Milliseconds as seconds cut down to tenths: 12345 gives 12.3.
double tenthsOfSeconds(double ms);
// "time: 12.3": the race time in tenthsOfSeconds.
std::string timeText(double raceTime);

// Everything of the frame handler after the frame clock.
void updateRaceDisplay(Race& race);

}  // namespace apex::race
