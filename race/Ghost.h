// The ghost car: a translucent car that drives a recorded run in step with
// the race clock, where that run's car was at the same moment of race time.
// It has no body, so nothing touches it, and it changes nothing of the race.
// After its finish it fades away. Switched off with --set ghost=false.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Display.h"
#include "race/RaceRecording.h"

namespace apex::race {

struct Race;

// A recorded run by race time.
class GhostPath {
public:
    struct Pose {
        double x = 0, y = 0, rotation = 0;  // on the track, degrees
    };
    explicit GhostPath(const RaceRecording& run);
    // Where the car was at race time `ms`: between the two frames around it,
    // in proportion; before the start at the start, after the finish at the finish.
    Pose at(double ms) const;
    double finishTime() const { return clock_.empty() ? 0 : clock_.back(); }

private:
    std::vector<double> clock_;  // race time after each recorded frame, never falling
    std::vector<TrackPose> poses_;
    std::size_t finishIndex_ = 0;  // the first frame with the finish time
    // The frame found last: the race's clock moves on a frame at a time, so
    // the next look-up is nearly always there or just after it.
    mutable std::size_t lastFound_ = 0;
    std::size_t frameAtOrAfter(double ms) const;
};

class GhostCar {
public:
    // Finds the ghost to race on this race's track and tier and puts its car
    // on the display, above the track and below the player's car.
    void create(Race& race);
    // Every frame after the camera step.
    void update(Race& race);
    void destroy();
    bool shown() const { return image_ != nullptr; }
    const std::string& source() const { return source_; }
    // Its place and rotation on the screen, or null when there is none.
    nlohmann::json dump() const;

private:
    plat::Obj image_;
    std::optional<GhostPath> path_;
    std::string source_;  // "own" or "target"
};

}  // namespace apex::race
