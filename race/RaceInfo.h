// What the player reads of the race besides speed and time: the lap, the
// position against the opponent, the gap in seconds and a small map of the
// circuit with both cars on it. Progress is measured along the racing line
// (the path points, in their order), the same way for both cars.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Display.h"
#include "shell/BitmapText.h"

namespace apex::race {

struct Race;
struct RaceState;

// The racing line: the path points in their order, closed into a loop, each
// segment's run and squared length worked out once, as both cars measure
// themselves against the same few segments every frame.
class RacingLine {
public:
    struct Segment {
        double ax = 0, ay = 0;  // where it starts
        double dx = 0, dy = 0;  // to where it ends
        double len2 = 0;        // dx * dx + dy * dy
    };
    // A box round a few segments together.
    struct Box {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
    };
    RacingLine() = default;
    explicit RacingLine(const std::vector<std::pair<double, double>>& points);
    int size() const { return static_cast<int>(segments_.size()); }
    // Segment i, 0 <= i < size(): from point i + 1 to the next.
    const Segment& operator[](int i) const { return segments_[static_cast<std::size_t>(i)]; }
    // Round the segments a car on segment i looks at behind it, and ahead of the next one.
    struct Around {
        Box behind, ahead;
    };
    const Around& around(int i) const { return around_[static_cast<std::size_t>(i)]; }
    // The largest size of any coordinate of the line.
    double extent() const { return extent_; }

private:
    std::vector<Segment> segments_;
    std::vector<Around> around_;
    double extent_ = 0;
};

// How far one car has come along the racing line: whole path points passed
// since the start plus the share of the segment it is on.
class LineProgress {
public:
    // The first call finds the nearest segment of all; later ones look only
    // a few segments around it.
    void update(const RacingLine& line, double x, double y, double raceTime);
    bool started() const { return started_; }
    double along() const { return along_; }
    // The race time when the car first reached whole point k (counted as `along` counts), or < 0.
    double timeAt(int k) const;
    int furthest() const { return furthest_; }
    // Keeps `along` within half a lap of `other` (both cars start together).
    void alignTo(const LineProgress& other, int pointCount);

private:
    bool started_ = false;
    double along_ = 0;
    int base_ = 0, furthest_ = 0;
    int segment_ = 0;            // the one `along` is on, 0 <= segment_ < the line's size
    std::vector<double> times_;  // from base_ on
};

// "lap 1/2": the lap the player is on, out of the race's laps.
std::string lapText(int playerLap);
// "1st" or "2nd".
std::string positionText(int position);
// "ahead 1.2s" in first place, "behind 0.4s" in second, in tenths.
std::string gapText(double gapSeconds, int position);

class RaceInfo {
public:
    // After the track is built: the points of the line, the panel, the map.
    void create(Race& race);
    // Every frame, after the camera step.
    void update(Race& race);
    void destroy(Race& race);
    // A new race: nobody has come any way yet.
    void reset();

    int position() const { return position_; }  // 1 or 2
    double gap() const { return gap_; }         // seconds, positive when the player leads
    double opponentFinishedAt() const { return opponentFinishedAt_; }

private:
    // A line of the panel. Its text is made again only when the values it
    // was made from change: the gap, say, changes only as a point is passed.
    struct PanelLine {
        std::optional<std::pair<double, int>> madeFrom;
        std::string shown;
        GlyphSlot slot;
    };
    void updateProgress(const RaceState& st, double playerX, double playerY, double opponentX, double opponentY);
    void updateTexts(Race& race);

    std::vector<plat::Obj> pathObjects_;
    RacingLine line_;
    LineProgress player_, opponent_;
    int position_ = 1;
    double gap_ = 0;
    double opponentFinishedAt_ = -1;
    double textTimer_ = 1e9;
    PanelLine lapLine_, positionLine_, gapLine_;
    plat::Obj panel_, mapPanel_;
    std::vector<plat::Obj> mapLines_;
    plat::Obj mapPlayer_, mapOpponent_;
    double mapScale_ = 1, mapX_ = 0, mapY_ = 0, minX_ = 0, minY_ = 0;
};

}  // namespace apex::race
