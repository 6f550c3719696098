// The card at the end of every race, above the fade until the screen goes:
// won or lost and by how much, the race time, the track's best and whether it
// is new, the coins of each reward and what was unlocked. The finish texts
// stay as they are; the card sits below them, in the band the controls leave.
#pragma once

#include <string>
#include <vector>

#include "platform/Display.h"
#include "shell/BitmapText.h"

namespace apex::race {

struct Race;

struct RaceResult {
    bool won = false;
    double marginSeconds = 0;  // how far ahead (won) or behind (lost) the player finished
    double raceTime = 0;       // seconds, in tenths
    double best = 0;           // the track's best after this race, seconds
    bool newBest = false;
    long long bestCoins = 0, winCoins = 0;
    int unlockedTrack = 0, unlockedTier = 0;  // 0: nothing new
};

// The card's lines, top to bottom.
std::vector<std::string> resultLines(const RaceResult& r);

class ResultsCard {
public:
    void show(Race& race, const RaceResult& result);
    void destroy(Race& race);
    bool shown() const { return panel_ != nullptr; }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    plat::Obj panel_;
    std::vector<GlyphSlot> slots_;
    std::vector<std::string> lines_;
};

}  // namespace apex::race
