// A race as it was driven. It holds what makes the race come out the same
// again (track, tier, car and its stats, the record's and the configuration's
// values the race reads, the time stamp of every frame), the player's four
// controls and the race state as each frame found them (kept only at the
// frames where they change), where the car stood after every frame, and the
// result. A replay feeds the controls back and checks the car's places; the
// ghost car drives the places. The file format: docs/REPLAY_FORMAT.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace apex::race {

struct Race;

// One frame's inputs as bits: the four control flags and the race state.
namespace input {
constexpr std::uint8_t kAccel = 1, kBrake = 2, kLeft = 4, kRight = 8;
constexpr std::uint8_t kPlaying = 16, kPaused = 32;  // neither: "waiting"
constexpr std::uint8_t kControls = kAccel | kBrake | kLeft | kRight;
}  // namespace input

// Where the car stands on the track (as the track description counts, not
// on the screen), in hundredths of a unit and of a degree.
struct TrackPose {
    std::int32_t x = 0, y = 0, rotation = 0;
    bool operator==(const TrackPose&) const = default;
};

struct RaceRecording {
    static constexpr const char* kFormat = "apexloop-race";
    static constexpr int kVersion = 1;
    static constexpr double kPoseScale = 100;

    // The race.
    int track = 1, tier = 1, car = 1;
    int acc = 1, spd = 1, brk = 1;  // the car's stats
    std::string trackHash;          // of the track file the race was driven on
    // What the race reads besides: the player record's values ...
    double best = 99999;   // the track's best time before the race
    int nextUnlocked = 0;  // the progression flag of the race after this one, before it
    double ratingTimeMs = 0;
    // ... and the configuration's.
    int maxMissions = 5;
    double difficultyModifier = 1, coinsModifier = 1;

    // The clock. Race frame k (1 .. frames) is the k-th frame whose handlers
    // ran; the screen was shown at showTime, in the first race frame itself
    // or in the frame before it.
    double showTime = 0;
    bool shownInFirstFrame = false;
    // Frames on the headless clock: frame k at fixedStepTime(firstStep + k - 1).
    // Otherwise (-1) `times` holds every frame's time stamp.
    long long firstStep = -1;
    std::vector<double> times;
    int frames = 0;
    int armFrame = 0;     // the first frame that found the countdown armed; 0: none did
    int finishFrame = 0;  // the first frame that found the player finished; 0: none did

    // (frame, bits): the inputs from that frame on, in frame order, the first at frame 1.
    std::vector<std::pair<int, std::uint8_t>> inputs;
    // [0] where the car stood when the screen was shown, [k] after frame k.
    std::vector<TrackPose> poses;

    // The result: the race result line (empty when the race was not finished),
    // the race time in ms and the day it was driven (YYYY-MM-DD).
    std::string result;
    double raceTime = 0;
    std::string date;

    bool finished() const { return !result.empty(); }
    // The time stamp of race frame k, 1 .. frames.
    double frameTime(int k) const;
    // The race clock (raceTime) after each frame, as the race counted it:
    // [0] = 0, [k] after frame k.
    std::vector<double> raceClock() const;
    // The race time cut down to tenths of a second, as the best times are kept.
    double seconds() const;

    nlohmann::json toJson() const;
    // Null, with `error` saying why, for anything but a recording of this version.
    static std::optional<RaceRecording> parse(const std::string& text, std::string& error);
    static std::optional<RaceRecording> fromJson(const nlohmann::json& j, std::string& error);
};

// The time stamp of frame f of the headless clock: f × 1000/60 ms, computed
// as the headless backend computes it.
double fixedStepTime(long long f);

// The line every finished race of the autopilot prints, and a replay after it:
//   race result: track=3 tier=2 car=11 outcome=won time=83.4 best=83.4 coins=+8000
std::string raceResultLine(int track, int tier, int car, bool won, double time, const std::string& best,
                           long long coins);

// A short fingerprint of a track file's text ("" when it cannot be read).
std::string trackFileHash(const std::string& path);

// The player's car on the track, rounded as recordings keep it.
TrackPose trackPoseOf(const Race& race);

// Records one race, frame by frame, from the moment its screen is shown.
class RaceRecorder {
public:
    // When the screen is shown, before the race's handlers run.
    void start(Race& race);
    // At the start of every race frame, before the race's handlers: the time
    // stamp, the inputs this frame finds and where the previous one left the car.
    void frame(const Race& race, double timestamp);
    // When the screen is left: where the last frame left the car.
    void stop(const Race& race);

    bool started() const { return started_; }
    const RaceRecording& recording() const { return rec_; }

private:
    void takeResult(const Race& race);
    RaceRecording rec_;
    bool started_ = false, stopped_ = false;
    std::uint8_t lastInputs_ = 0xFF;
    long long coinsAtStart_ = 0;
    long showFrame_ = 0;  // the engine's frame count when the screen was shown
};

}  // namespace apex::race
