/*
 * Finds, checks and stores recorded runs, and keeps a table of best times per track, tier and car,
 * both as JSON. A run is read from a path built from its track, must pass the checks on finish,
 * track and track hash, and then the faster of the player's own and the target is raced. The table
 * is loaded, offered new times in memory and written back by a separate save. Failures are
 * reported through the log and an empty or false result, so a bad file doesn't stop the race.
 */
#include "race/GhostFiles.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "levels/LevelLoader.h"
#include "shell/Game.h"

namespace apex::race {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kRecordsFormat = "apexloop-records";
constexpr int kRecordsVersion = 1;

std::string trackName(int track) { return "level" + std::to_string(track); }

std::string currentTrackHash(Game& game, int track) {
    return trackFileHash(levels::LevelLoader(game.engine).trackPath(trackName(track)));
}

// An empty file counts as read and gives an empty text; it is left to the parser to refuse it.
bool readText(const std::string& path, std::string& text, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot be opened";
        return false;
    }
    std::ostringstream s;
    s << f.rdbuf();
    if (f.bad()) {
        error = "cannot be read";
        return false;
    }
    text = s.str();
    return true;
}

// A folder that already exists is no error, so this can run before each save.
bool makeGhostFolder(Game& game) {
    std::error_code ec;
    fs::create_directories(game.engine.files().path(kGhostFolder), ec);
    if (ec)
        game.log("ghost: the folder " + game.engine.files().path(kGhostFolder) + " could not be made (" + ec.message() +
                 ")");
    return !ec;
}

}  // namespace

// Relative to the game's own files: track 3 on tier 2 gives "level3-tier2.json" in the ghost
// folder. Callers turn it into a full path where they need one.
std::string ownGhostName(int track, int tier) {
    return std::string(kGhostFolder) + "/" + trackName(track) + "-tier" + std::to_string(tier) + ".json";
}

// Targets lie in a ghost folder beside the track files, one for each track whatever the tier,
// which is why no tier is asked for.
std::string targetGhostPath(Game& game, int track) {
    fs::path tracks = fs::path(levels::LevelLoader(game.engine).trackPath(trackName(track))).parent_path();
    return (tracks / kGhostFolder / (trackName(track) + ".json")).string();
}

// The text goes to a temporary file beside the target, and only a rename puts it in place, so a
// failed write leaves the earlier file as it was. On failure `error` holds the reason.
bool writeFileSafely(const std::string& path, const std::string& text, std::string& error) {
    const std::string temp = path + ".tmp";
    {
        // The block closes the stream before the rename; some systems refuse to rename a file that
        // is still open.
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f) {
            error = "cannot be written";
            return false;
        }
        f << text;
        f.flush();
        if (!f) {
            error = "could not be written in full";
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        error = ec.message();
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// An empty result has two meanings, told apart by `error`: empty when no file was found, filled
// when the file is there but unusable. Clearing it first matters because callers act on that
// difference.
std::optional<RaceRecording> readRecordingFile(const std::string& path, std::string& error) {
    error.clear();
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::nullopt;
    std::string text;
    if (!readText(path, text, error)) return std::nullopt;
    return RaceRecording::parse(text, error);
}

// Strictly faster, so neither of two equal runs beats the other.
bool beats(const RaceRecording& a, const RaceRecording& b) { return a.seconds() < b.seconds(); }

// ---- Ghosts -------------------------------------------------------------------------

std::optional<RaceRecording> GhostFiles::check(std::optional<RaceRecording> rec, const std::string& where,
                                               const std::string& error, int track, bool quiet) {
    auto ignore = [&](const std::string& why) -> std::optional<RaceRecording> {
        if (!quiet) game_.log("ghost: " + where + " " + why + "; racing without it");
        return std::nullopt;
    };
    // No error text means there is no such ghost, the ordinary case, and nothing is logged.
    if (!rec) return error.empty() ? std::nullopt : ignore("could not be read (" + error + ")");
    if (!rec->finished()) return ignore("holds no finished race");
    if (rec->track != track) return ignore("was driven on another track");
    // A run's places fit only the track they were driven on, so a track file changed since then
    // rules the run out even when its number agrees.
    if (rec->trackHash != currentTrackHash(game_, track))
        return ignore("was driven on another version of " + trackName(track));
    return rec;
}

std::optional<RaceRecording> GhostFiles::own(int track, int tier, bool quiet) {
    const std::string name = ownGhostName(track, tier);
    std::string error;
    auto rec = readRecordingFile(game_.engine.files().path(name), error);
    // The tier is compared here and not in check(), which also serves the targets, and those are
    // raced on any tier.
    if (rec && rec->tier != tier) {
        if (!quiet) game_.log("ghost: " + name + " was driven on another tier; racing without it");
        return std::nullopt;
    }
    return check(std::move(rec), name, error, track, quiet);
}

std::optional<RaceRecording> GhostFiles::target(int track, bool quiet) {
    const std::string path = targetGhostPath(game_, track);
    std::string error;
    auto rec = readRecordingFile(path, error);
    return check(std::move(rec), path, error, track, quiet);
}

// The own run must beat the target to be chosen: at 62.4 seconds each, the target is raced.
// `source` is left empty when there is neither.
std::optional<RaceRecording> GhostFiles::toRace(int track, int tier, std::string& source) {
    auto mine = own(track, tier);
    auto goal = target(track);
    if (mine && (!goal || beats(*mine, *goal))) {
        source = "own";
        return mine;
    }
    source = goal ? "target" : "";
    return goal;
}

bool GhostFiles::offer(const RaceRecording& race) {
    if (!race.finished()) return false;
    const std::string name = ownGhostName(race.track, race.tier);
    plat::Files& files = game_.engine.files();
    std::string error;
    auto kept = readRecordingFile(files.path(name), error);
    // The kept run stays only if it is comparable and at least as fast. One of 60 seconds driven
    // on a since changed track gives way to 65 seconds on the present one, as the hashes differ;
    // an equal time keeps the earlier run.
    if (kept && kept->tier == race.tier && kept->track == race.track && kept->finished() &&
        kept->trackHash == race.trackHash && kept->raceTime <= race.raceTime)
        return false;
    // Made before anything is moved aside, so failing here leaves the kept file in its place.
    if (!makeGhostFolder(game_)) return false;
    // An unusable file is kept aside rather than written over.
    if (!kept && !error.empty()) files.moveAside(name);
    std::string text = race.toJson().dump();
    if (!files.writeText(name, text, error)) {
        game_.log("ghost: " + name + " could not be saved (" + error + ")");
        return false;
    }
    return true;
}

// ---- Records ------------------------------------------------------------------------

RaceRecords RaceRecords::load(Game& game, bool quiet) {
    RaceRecords r;
    plat::Files& files = game.engine.files();
    if (!files.exists(kRecordsName)) return r;
    std::string text, error;
    // One bad record drops the whole table, including those already taken in. The flag tells
    // save() to move the file aside before writing a new one.
    auto fail = [&](const std::string& why) {
        if (!quiet)
            game.log("records: " + std::string(kRecordsName) + " could not be read (" + why + "); starting afresh");
        r.entries_.clear();
        r.unreadable_ = true;
        return r;
    };
    if (!files.readText(kRecordsName, text, error)) return fail(error);
    // Parsing without exceptions: malformed text comes back as a discarded value, caught on the
    // next line.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    if (j.value("format", std::string()) != kRecordsFormat) return fail("not a records table");
    if (!j.contains("version") || !j["version"].is_number_integer() || j["version"].get<int>() != kRecordsVersion)
        return fail("another version");
    if (!j.contains("records") || !j["records"].is_array()) return fail("no \"records\" list");
    for (const json& e : j["records"]) {
        // A missing key or a value of the wrong type throws here and fails the load.
        try {
            int track = e.at("track").get<int>(), tier = e.at("tier").get<int>(), car = e.at("car").get<int>();
            double time = e.at("time").get<double>();
            std::string date = e.at("date").get<std::string>();
            if (track < 1 || track > kBestSlots || tier < 1 || tier > 3 || car < 1 || car > kCars ||
                !std::isfinite(time) || time < 0)
                return fail("a record out of range");
            // Should two records share track, tier and car, the later in the list stays, whichever
            // is faster.
            r.entries_[{track, tier, car}] = {time, date};
        } catch (const json::exception&) {
            return fail("a record without track, tier, car, time and date");
        }
    }
    return r;
}

// Changes the table in memory only; save() must follow for it to last. An equal time is turned
// down, so the earlier entry keeps its date.
bool RaceRecords::offer(int track, int tier, int car, double time, const std::string& date) {
    auto it = entries_.find({track, tier, car});
    if (it != entries_.end() && !(time < it->second.time)) return false;
    entries_[{track, tier, car}] = {time, date};
    return true;
}

bool RaceRecords::save(Game& game) {
    if (!makeGhostFolder(game)) return false;
    plat::Files& files = game.engine.files();
    // Clearing the flag afterwards keeps a second save from moving aside the good table that the
    // first one wrote.
    if (unreadable_ && files.exists(kRecordsName)) files.moveAside(kRecordsName);
    unreadable_ = false;
    json list = json::array();
    for (auto& [key, e] : entries_)
        list.push_back({{"track", std::get<0>(key)},
                        {"tier", std::get<1>(key)},
                        {"car", std::get<2>(key)},
                        {"time", e.time},
                        {"date", e.date}});
    json j = {{"format", kRecordsFormat}, {"version", kRecordsVersion}, {"records", list}};
    std::string error;
    if (files.writeText(kRecordsName, j.dump(1), error)) return true;
    game.log("records: " + std::string(kRecordsName) + " could not be saved (" + error + ")");
    return false;
}

// The fastest over all cars, found by going through the whole table; empty when no car has a time
// for this track and tier.
std::optional<RaceRecords::Entry> RaceRecords::best(int track, int tier) const {
    std::optional<Entry> out;
    for (auto& [key, e] : entries_)
        if (std::get<0>(key) == track && std::get<1>(key) == tier && (!out || e.time < out->time)) out = e;
    return out;
}

}  // namespace apex::race
