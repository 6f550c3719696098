// The track screen's "target" line: the time of the track's target ghost,
// shown while the player's own best on the selected track and tier has not
// beaten it (then the line is empty, and the race shows the own ghost).
#pragma once

#include <map>
#include <optional>
#include <string>

#include "shell/BitmapText.h"

namespace apex {

class Game;

class TargetLine {
public:
    explicit TargetLine(Game& game) : game_(game) {}
    // Writes the line for this track and tier at (x, y).
    void show(int track, int tier, double x, double y, plat::Group* group);
    void remove();
    // Reads the files again next time (a race may have been driven since).
    void forget() { targets_.clear(); }
    const std::string& text() const { return slot_.text(); }

private:
    Game& game_;
    GlyphSlot slot_;
    std::map<int, std::optional<double>> targets_;  // seconds, by track
};

}  // namespace apex
