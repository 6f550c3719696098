// Playing a recorded race back:
//   apexloop --replay FILE               in the window
//   apexloop --headless --replay FILE    as fast as the machine allows
// The game goes from its first screen straight into the recorded race, with
// the record's and the configuration's values the race read then, and every
// frame runs at the time stamp it had. Each frame gets the recorded controls
// and race state; the car's place after each frame is compared with the
// recorded one. At the end the replay prints the race result line as the
// race printed it, then either
//   replay: the race came out as recorded (5412 frames)                 exit 0
// or, at any difference,
//   replay failed: the car's place first differs after frame 1234 ...   exit 1
// The player record, ghosts and records are left as they were.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "race/RaceRecording.h"
#include "shell/Config.h"
#include "shell/PlayerRecord.h"

namespace apex {
class Game;
}

namespace apex::race {

struct Race;

class ReplayRun {
public:
    // Reads the recording and sets the game up to play it back; null, with a
    // console line and the program asked to end (status 2), when it cannot be read.
    static std::unique_ptr<ReplayRun> open(Game& game, const std::string& file);

    // At the start of every race frame k, before the race's own handlers:
    // checks where frame k - 1 left the car and gives frame k its inputs.
    // False when it has left the race instead (the race is gone then).
    bool beforeFrame(Race& race, int k);
    // When the race screen is left: the result and the verdict.
    void raceLeft(const RaceRecording& replayed);

private:
    ReplayRun(Game& game, RaceRecording rec, std::string file);
    double frameTime(double backendTime);
    void enter();
    void finish(int status);
    void check(int frame, const TrackPose& now);

    Game& game_;
    RaceRecording rec_;
    std::string file_;
    long frameIndex_ = 0;  // frames run since start-up
    bool entered_ = false, done_ = false;
    std::size_t inputAt_ = 0;
    std::uint8_t bits_ = 0;
    // The first place that differs: after which frame, and the two places.
    int differsAfter_ = 0;
    TrackPose differsNow_, differsRecorded_;
    // What the race changed in the record and the configuration, given back after it.
    PlayerData savedRecord_;
    Config savedConfig_;
};

}  // namespace apex::race
