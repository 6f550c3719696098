// What every race does besides its own rules: it is recorded, it may be a
// replay, and it may have a ghost car to race. The race screen calls these
// at its fixed points (create, show, hide, destroy); they never change a rule
// of the race.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "race/Ghost.h"
#include "race/RaceRecording.h"

namespace apex {
class Game;
}

namespace apex::race {

struct Race;
class ReplayRun;

// For the whole run of the program: where --record writes and the replay
// when --replay plays one back.
class TapeDeck {
public:
    explicit TapeDeck(Game& game);
    ~TapeDeck();
    ReplayRun* replay() const { return replay_.get(); }
    // Where the recording of the race now ending goes: the --record file,
    // then for each later race of the run the same name with -2, -3, ...
    // before its extension; "" without --record.
    std::string nextRecordFile();

private:
    Game& game_;
    std::unique_ptr<ReplayRun> replay_;
    int recorded_ = 0;
};

class RaceTape {
public:
    TapeDeck* deck = nullptr;

    // create, once the track is there and before the player's car: the ghost car.
    void create(Race& race);
    // show, before the race's own handlers are registered: the frame handler
    // that records (and in a replay gives each frame its recorded inputs).
    void beforeHandlers(Race& race);
    // show, after them: the ghost follows the camera.
    void afterHandlers(Race& race);
    // hide, first: the recording ends and is kept (ghost, records, --record),
    // or a replay gives its verdict.
    void hide(Race& race);
    void destroy();

    nlohmann::json ghostDump() const { return ghost_.dump(); }
    const RaceRecorder& recorder() const { return recorder_; }
    const GhostCar& ghost() const { return ghost_; }

private:
    void keep(Race& race);
    RaceRecorder recorder_;
    GhostCar ghost_;
};

}  // namespace apex::race
