/*
 * Ties recording, replay and ghost to the stages of one race. The deck outlives single races and
 * holds the replay and the file counter; the tape records each frame, and on hiding hands the
 * recording either to the replay for its verdict or to the ghost files, records and record file.
 */
#include "race/RaceTape.h"

#include "race/GhostFiles.h"
#include "race/RaceScene.h"
#include "race/Replay.h"

namespace apex::race {

// ---- The run's deck ---------------------------------------------------------------

TapeDeck::TapeDeck(Game& game) : game_(game) {
    // Stays null if the file cannot be read; open has then already asked the program to exit.
    if (!game.options.replayFile.empty()) replay_ = ReplayRun::open(game, game.options.replayFile);
}

// Defined here because the header only forward-declares ReplayRun, and unique_ptr needs the
// complete type to delete it.
TapeDeck::~TapeDeck() = default;

std::string TapeDeck::nextRecordFile() {
    const std::string& file = game_.options.recordFile;
    if (file.empty() || replay_) return "";
    if (++recorded_ == 1) return file;
    auto slash = file.find_last_of('/');
    auto dot = file.find_last_of('.');
    std::string n = "-" + std::to_string(recorded_);
    // A dot before the last slash belongs to a folder: the second race turns "out.d/run" into
    // "out.d/run-2", but "run.json" into "run-2.json".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file + n;
    return file.substr(0, dot) + n + file.substr(dot);
}

// ---- One race -----------------------------------------------------------------------

void RaceTape::create(Race& race) {
    // A replay shows the race as it was, without a ghost.
    if (deck && deck->replay()) return;
    ghost_.create(race);
}

void RaceTape::beforeHandlers(Race& race) {
    recorder_.start(race);
    Race* r = &race;
    ReplayRun* replay = deck ? deck->replay() : nullptr;
    // The replay goes first so that the recorder sees the inputs it sets. The recorder has not
    // counted this frame yet, hence the + 1.
    race.frameAndKeyListeners.push_back(race.game.engine.addFrameListener([this, r, replay](const plat::FrameEvent& e) {
        // Leaving the race takes this tape with it.
        if (replay && !replay->beforeFrame(*r, recorder_.recording().frames + 1)) return;
        recorder_.frame(*r, e.time);
    }));
}

void RaceTape::afterHandlers(Race& race) {
    if (!ghost_.shown()) return;
    Race* r = &race;
    race.frameAndKeyListeners.push_back(
        race.game.engine.addFrameListener([this, r](const plat::FrameEvent&) { ghost_.update(*r); }));
}

void RaceTape::hide(Race& race) {
    if (!recorder_.started()) return;
    // Stopped before anything below reads the recording.
    recorder_.stop(race);
    if (ReplayRun* replay = deck ? deck->replay() : nullptr) {
        replay->raceLeft(recorder_.recording());
        return;
    }
    keep(race);
}

void RaceTape::keep(Race& race) {
    Game& game = race.game;
    const RaceRecording& rec = recorder_.recording();
    if (rec.finished()) {
        GhostFiles(game).offer(rec);
        RaceRecords records = RaceRecords::load(game);
        if (records.offer(rec.track, rec.tier, rec.car, rec.seconds(), rec.date)) records.save(game);
    }
    // Unfinished races are written as well, and each takes a number.
    std::string file = deck ? deck->nextRecordFile() : "";
    if (file.empty()) return;
    std::string error;
    if (writeFileSafely(file, rec.toJson().dump(), error))
        game.log("record: " + file);
    else
        game.log("record: " + file + " could not be written (" + error + ")");
}

void RaceTape::destroy() { ghost_.destroy(); }

}  // namespace apex::race
