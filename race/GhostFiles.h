// Where ghosts and records are kept. The best finished race of each track
// and tier is kept as a ghost file in the folder "ghosts" of the data folder
// (ghosts/level1-tier2.json), with the table of best times per track, tier
// and car beside it (ghosts/records.json). Each shipped track comes with a
// target ghost, a good run to beat, in the folder "ghosts" beside the track
// files (levels/ghosts/level1.json).
//
// A file that is damaged, of another version, or driven on another version
// of its track is ignored with one console line; one that is written again
// is first moved aside (name.damaged-N), so nothing is lost.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "race/RaceRecording.h"

namespace apex {
class Game;
}

namespace apex::race {

constexpr const char* kGhostFolder = "ghosts";
constexpr const char* kRecordsName = "ghosts/records.json";

// ghosts/level1-tier2.json, in the data folder.
std::string ownGhostName(int track, int tier);
// The target ghost of a track, beside the track files.
std::string targetGhostPath(Game& game, int track);

// Writes `text` so that a crash leaves either the old file or the new one:
// a temporary file beside it, flushed, then renamed over it.
bool writeFileSafely(const std::string& path, const std::string& text, std::string& error);

// Reads a recording from a file. Null when the file is missing (`error`
// empty) or unusable (`error` says why).
std::optional<RaceRecording> readRecordingFile(const std::string& path, std::string& error);

class GhostFiles {
public:
    explicit GhostFiles(Game& game) : game_(game) {}
    // The player's own ghost of a track and tier, and the track's target
    // ghost; null when there is none. An unusable file gives one console line
    // (none when `quiet`).
    std::optional<RaceRecording> own(int track, int tier, bool quiet = false);
    std::optional<RaceRecording> target(int track, bool quiet = false);
    // The ghost to race on this track and tier: the own one once it beats the
    // target, else the target; `source` becomes "own" or "target".
    std::optional<RaceRecording> toRace(int track, int tier, std::string& source);
    // Keeps a finished race as the ghost of its track and tier when it is
    // faster than the one kept; true when it was kept.
    bool offer(const RaceRecording& race);

private:
    std::optional<RaceRecording> check(std::optional<RaceRecording> rec, const std::string& where,
                                       const std::string& error, int track, bool quiet);
    Game& game_;
};

// A ghost beats another when its time, cut down to tenths as the best times
// are, is lower.
bool beats(const RaceRecording& a, const RaceRecording& b);

// The best time of each car on each track and tier, with the day it was driven.
class RaceRecords {
public:
    struct Entry {
        double time = 0;  // seconds, cut down to tenths
        std::string date;
    };
    using Key = std::tuple<int, int, int>;  // track, tier, car

    // Reads ghosts/records.json; a damaged file gives one console line and an empty table.
    static RaceRecords load(Game& game, bool quiet = false);
    // Enters a finished race; true when it is the car's new best on that track and tier.
    bool offer(int track, int tier, int car, double time, const std::string& date);
    bool save(Game& game);

    const std::map<Key, Entry>& entries() const { return entries_; }
    // The best of any car on that track and tier, if one was driven.
    std::optional<Entry> best(int track, int tier) const;

private:
    std::map<Key, Entry> entries_;
    bool unreadable_ = false;  // the file on disk could not be read: moved aside before writing
};

}  // namespace apex::race
