/*
 * Records a race frame by frame, writes the recording as JSON and reads it back, refusing data
 * whose parts do not fit together. The recorder runs as start, then frame once per race frame,
 * then stop. Each frame call sees the state before that frame's handlers, so the place it stores
 * belongs to the frame before and stop adds the last one. That gives one place more than there are
 * frames, a count the reader insists on. The clock is kept as a first step number while every
 * stamp matches the fixed step exactly, and as a list of stamps otherwise; the race clock is
 * rebuilt from it and the input changes.
 */
#include "race/RaceRecording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "race/RaceScene.h"
#include "shell/NumberFormat.h"

namespace apex::race {

using nlohmann::json;

namespace {

constexpr double kHeadlessFrameMs = 1000.0 / 60.0;

// At most one of the two state bits is set, and the reader rejects entries holding both. The
// highest value possible is below 0x40.
std::uint8_t inputsOf(const Race& race) {
    const RaceState& st = race.st;
    std::uint8_t b = 0;
    if (st.accelHeld) b |= input::kAccel;
    if (st.brakeHeld) b |= input::kBrake;
    if (st.leftHeld) b |= input::kLeft;
    if (st.rightHeld) b |= input::kRight;
    if (race.phase() == RacePhase::Playing)
        b |= input::kPlaying;
    else if (race.phase() == RacePhase::Paused)
        b |= input::kPaused;
    return b;
}

std::string today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    return buf;
}

// Rounds to the nearest hundredth, so 1.236 becomes 124. The result has to fit 32 bits, which
// allows values up to about 21 million either way.
std::int32_t scaled(double v) { return static_cast<std::int32_t>(std::llround(v * RaceRecording::kPoseScale)); }

// A list of whole numbers, each kept as its difference from the one before.
json deltas(const std::vector<TrackPose>& poses, std::int32_t TrackPose::*field) {
    json out = json::array();
    // Starting from 0 makes the first entry the value itself: 500, 503, 501 is written as 500, 3,
    // -2. The differences are taken in 64 bits because two 32-bit values can lie further apart
    // than 32 bits hold.
    std::int64_t prev = 0;
    for (const TrackPose& p : poses) {
        out.push_back(static_cast<std::int64_t>(p.*field) - prev);
        prev = p.*field;
    }
    return out;
}

struct Reader {
    const json& j;
    std::string& error;
    bool fail(const std::string& why) {
        // Only the first reason is kept, so a later failure cannot hide the one that started it.
        // Returning false lets callers fail and return in one statement.
        if (error.empty()) error = why;
        return false;
    }
    template <class T>
    bool get(const json& from, const char* key, T& out) {
        auto it = from.find(key);
        if (it == from.end()) return fail(std::string("no \"") + key + "\"");
        // The library throws when a value cannot be converted. Catching it here turns a bad member
        // into an error text instead of an exception out of fromJson.
        try {
            out = it->template get<T>();
        } catch (const json::exception&) {
            return fail(std::string("\"") + key + "\" has the wrong type");
        }
        return true;
    }
    // A member that is itself an object, looked at where it is (a ghost's
    // poses are some twenty thousand numbers: a copy would cost as much as
    // reading them).
    const json* object(const json& from, const char* key) {
        auto it = from.find(key);
        if (it == from.end()) {
            fail(std::string("no \"") + key + "\"");
            return nullptr;
        }
        if (!it->is_object()) {
            fail(std::string("\"") + key + "\" has the wrong type");
            return nullptr;
        }
        // Points into the caller's JSON, so it is good only as long as that document lives
        // unchanged.
        return &*it;
    }
    template <class T>
    bool range(const json& from, const char* key, T& out, T lo, T hi) {
        // Both bounds are allowed values. On failure `out` may already hold the rejected number,
        // so callers must drop it.
        if (!get(from, key, out)) return false;
        if (out < lo || out > hi)
            return fail(std::string("\"") + key + "\" must be " + std::to_string(lo) + " to " + std::to_string(hi));
        return true;
    }
};

}  // namespace

double fixedStepTime(long long f) {
    // As the headless backend does it: a whole frame count times the step.
    long frame = static_cast<long>(f);
    // One multiplication from the frame count, not a running sum: adding the step up would gather
    // rounding errors, and the recorder compares these stamps with ==. Frame 60 comes to 1000 ms.
    return frame * kHeadlessFrameMs;
}

std::string raceResultLine(int track, int tier, int car, bool won, double time, const std::string& best,
                           long long coins) {
    // `best` arrives as text because the recorder passes "-" for a track that has no best time
    // slot.
    return "race result: track=" + std::to_string(track) + " tier=" + std::to_string(tier) +
           " car=" + std::to_string(car) + " outcome=" + (won ? "won" : "lost") + " time=" + formatNumber(time) +
           " best=" + best + " coins=+" + std::to_string(coins);
}

std::string trackFileHash(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return "";
    // FNV-1a, 64 bits: enough to tell one version of a track from another.
    std::uint64_t h = 1469598103934665603ull;
    char buf[16384];
    // The last block is usually short: read then reports failure although bytes arrived, and
    // gcount keeps them in. A file of 20000 bytes gives 16384, then 3616, then 0, which ends the
    // loop.
    while (f.read(buf, sizeof buf) || f.gcount() > 0) {
        for (std::streamsize i = 0; i < f.gcount(); ++i) {
            // Without the unsigned cast, bytes from 0x80 up could be sign-extended and flip the
            // high bits of the hash, depending on the platform's char.
            h ^= static_cast<unsigned char>(buf[i]);
            h *= 1099511628211ull;
        }
    }
    char out[32];
    std::snprintf(out, sizeof out, "fnv1a64:%016llx", static_cast<unsigned long long>(h));
    return out;
}

TrackPose trackPoseOf(const Race& race) {
    // Without a car or a world group the place is all zeros.
    if (!race.playerCar || !race.worldGroup) return {};
    const ScreenMetrics& s = race.game.screen;
    const plat::DisplayObject& car = *race.playerCar;
    // Takes the scrolling out of the car's position. With the car at x 500, the group at 300 and
    // the centre at 480, the track x is 500 - (300 - 480) = 680, kept as 68000.
    return {scaled(car.x() - (race.worldGroup->x() - s.centerX)), scaled(car.y() - (race.worldGroup->y() - s.centerY)),
            scaled(car.rotation())};
}

// ---- The recording ----------------------------------------------------------------

double RaceRecording::frameTime(int k) const {
    // Frames count from 1, so frame 1 falls on firstStep itself. Only the list below checks k,
    // giving 0 outside its range.
    if (firstStep >= 0) return fixedStepTime(firstStep + k - 1);
    return k >= 1 && k <= static_cast<int>(times.size()) ? times[static_cast<std::size_t>(k - 1)] : 0;
}

std::vector<double> RaceRecording::raceClock() const {
    std::vector<double> clock(static_cast<std::size_t>(frames) + 1, 0.0);
    double elapsed = 0, last = 0;
    std::size_t in = 0;
    std::uint8_t bits = 0;
    for (int k = 1; k <= frames; ++k) {
        while (in < inputs.size() && inputs[in].first <= k) bits = inputs[in++].second;
        // The race's own sums, in the same order: delta from the last frame,
        // added while playing and not yet finished.
        double t = frameTime(k);
        double delta = t - last;
        // Moved on in waiting and paused frames too, so that the time spent in them is not added
        // when play resumes.
        last = t;
        // The finish frame already found the player finished and adds nothing; the frame before it
        // is the last that counts. A finishFrame of frames + 1 therefore counts every playing
        // frame.
        if ((bits & input::kPlaying) && (finishFrame == 0 || k < finishFrame)) elapsed += delta;
        clock[static_cast<std::size_t>(k)] = elapsed;
    }
    return clock;
}

// Cuts, does not round: 83456 ms gives floor(834.56) = 834, then 83.4.
double RaceRecording::seconds() const { return std::floor(raceTime / 100) / 10; }

json RaceRecording::toJson() const {
    json clock = {{"showTime", showTime}, {"shownInFirstFrame", shownInFirstFrame}, {"frames", frames}};
    // Only one of the two keys is written, and the reader tells the kinds of clock apart by
    // whether "firstStep" is there.
    if (firstStep >= 0)
        clock["firstStep"] = firstStep;
    else
        clock["times"] = times;
    json in = json::array();
    for (auto& [frame, bits] : inputs) in.push_back({frame, bits});
    // The keys and nesting must match what fromJson reads. An unfinished race writes null as its
    // result, which is read back as an empty string.
    return {{"format", kFormat},
            {"version", kVersion},
            {"track", track},
            {"tier", tier},
            {"car", car},
            {"stats", {{"acc", acc}, {"spd", spd}, {"brk", brk}}},
            {"trackHash", trackHash},
            {"record", {{"best", best}, {"nextUnlocked", nextUnlocked}, {"ratetime", ratingTimeMs}}},
            {"config",
             {{"max_missions", maxMissions},
              {"difficulty_modifier", difficultyModifier},
              {"coins_modifier", coinsModifier}}},
            {"clock", clock},
            {"armFrame", armFrame},
            {"finishFrame", finishFrame},
            {"inputs", in},
            {"poses",
             {{"scale", kPoseScale},
              {"x", deltas(poses, &TrackPose::x)},
              {"y", deltas(poses, &TrackPose::y)},
              {"rotation", deltas(poses, &TrackPose::rotation)}}},
            {"result", finished() ? json(result) : json(nullptr)},
            {"raceTime", raceTime},
            {"date", date}};
}

std::optional<RaceRecording> RaceRecording::parse(const std::string& text, std::string& error) {
    // The last argument turns exceptions off; bad text comes back as a discarded value, tested
    // next.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    return fromJson(j, error);
}

std::optional<RaceRecording> RaceRecording::fromJson(const json& j, std::string& error) {
    // The reader keeps the first message it is given, so an old text left in `error` would mask
    // the new one.
    error.clear();
    Reader r{j, error};
    if (!j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    std::string format;
    // Format and version are checked before the other members, so a foreign or differently
    // versioned file is named as such and not reported for some missing key.
    if (!r.get(j, "format", format)) return std::nullopt;
    if (format != kFormat) {
        error = "not a race recording (format \"" + format + "\")";
        return std::nullopt;
    }
    int version = 0;
    if (!r.get(j, "version", version)) return std::nullopt;
    if (version != kVersion) {
        error = "version " + std::to_string(version) + ", this game reads version " + std::to_string(kVersion);
        return std::nullopt;
    }
    RaceRecording rec;
    bool ok = r.range(j, "track", rec.track, 1, 10) && r.range(j, "tier", rec.tier, 1, 3) &&
              r.range(j, "car", rec.car, 1, 11) && r.get(j, "trackHash", rec.trackHash);
    // Pointers, because the chain below fills them one by one and stops at the first failure. They
    // are dereferenced only after `ok` has been tested.
    const json *statsAt = nullptr, *recordAt = nullptr, *configAt = nullptr, *clockAt = nullptr, *posesAt = nullptr;
    ok = ok && (statsAt = r.object(j, "stats")) && (recordAt = r.object(j, "record")) &&
         (configAt = r.object(j, "config")) && (clockAt = r.object(j, "clock")) && (posesAt = r.object(j, "poses"));
    if (!ok) return std::nullopt;
    const json &stats = *statsAt, &record = *recordAt, &config = *configAt, &clock = *clockAt, &poses = *posesAt;
    ok = ok && r.range(stats, "acc", rec.acc, 1, 10) && r.range(stats, "spd", rec.spd, 1, 10) &&
         r.range(stats, "brk", rec.brk, 1, 10);
    ok = ok && r.get(record, "best", rec.best) && r.range(record, "nextUnlocked", rec.nextUnlocked, 0, 1) &&
         r.get(record, "ratetime", rec.ratingTimeMs);
    ok = ok && r.range(config, "max_missions", rec.maxMissions, 1, 10) &&
         r.get(config, "difficulty_modifier", rec.difficultyModifier) &&
         r.get(config, "coins_modifier", rec.coinsModifier);
    ok = ok && r.get(clock, "showTime", rec.showTime) && r.get(clock, "shownInFirstFrame", rec.shownInFirstFrame) &&
         r.range(clock, "frames", rec.frames, 1, 100000000);
    if (!ok) return std::nullopt;
    if (clock.contains("firstStep")) {
        if (!r.range(clock, "firstStep", rec.firstStep, 0LL, 1LL << 40)) return std::nullopt;
    } else {
        if (!r.get(clock, "times", rec.times)) return std::nullopt;
        // One stamp per frame, so that frameTime finds an entry for each frame from 1 to frames.
        if (static_cast<int>(rec.times.size()) != rec.frames) {
            error = "\"times\" must hold one time stamp per frame";
            return std::nullopt;
        }
        // Equal neighbours pass, falling ones do not: 16, 16, 33 is accepted and 33, 16 is
        // refused. This keeps the steps between frames in raceClock from being negative.
        for (std::size_t i = 0; i < rec.times.size(); ++i)
            if (!std::isfinite(rec.times[i]) || (i > 0 && rec.times[i] < rec.times[i - 1])) {
                error = "\"times\" must be time stamps in order";
                return std::nullopt;
            }
    }
    // finishFrame may be one past the last frame: stop sets it so when the player finished in the
    // last frame recorded.
    ok = r.range(j, "armFrame", rec.armFrame, 0, rec.frames) &&
         r.range(j, "finishFrame", rec.finishFrame, 0, rec.frames + 1);
    // Read as plain ints so that bits outside a byte are still visible to the check below; they
    // are narrowed only after passing it.
    std::vector<std::pair<int, int>> in;
    ok = ok && r.get(j, "inputs", in);
    if (!ok) return std::nullopt;
    int prev = 0;
    for (auto& [frame, bits] : in) {
        // Frames must rise strictly, and `prev` is 0 only for the first entry, which must be frame
        // 1. Otherwise the first frames would have no known inputs.
        if (frame <= prev || frame > rec.frames || bits < 0 || bits > 0x3F ||
            ((bits & input::kPlaying) && (bits & input::kPaused)) || (prev == 0 && frame != 1)) {
            error = "\"inputs\" must be (frame, bits) in frame order from frame 1";
            return std::nullopt;
        }
        rec.inputs.emplace_back(frame, static_cast<std::uint8_t>(bits));
        prev = frame;
    }
    // An empty list passes the loop above without a single check, so it is refused here.
    if (rec.inputs.empty()) {
        error = "\"inputs\" is empty";
        return std::nullopt;
    }
    double scale = 0;
    std::vector<std::int64_t> xs, ys, rs;
    if (!r.get(poses, "scale", scale) || !r.get(poses, "x", xs) || !r.get(poses, "y", ys) ||
        !r.get(poses, "rotation", rs))
        return std::nullopt;
    if (scale != kPoseScale) {
        error = "poses must be kept in hundredths";
        return std::nullopt;
    }
    if (xs.size() != ys.size() || xs.size() != rs.size() || static_cast<int>(xs.size()) != rec.frames + 1) {
        error = "\"poses\" must hold one place per frame and the start";
        return std::nullopt;
    }
    rec.poses.reserve(xs.size());
    std::int64_t x = 0, y = 0, rot = 0;
    constexpr std::int64_t kLimit = 1LL << 31;
    // Undoes the differences by running sums: 500, 3, -2 becomes 500, 503, 501. The limit is
    // tested at each place, before the sums are narrowed to 32 bits.
    for (std::size_t i = 0; i < xs.size(); ++i) {
        x += xs[i];
        y += ys[i];
        rot += rs[i];
        if (std::llabs(x) >= kLimit || std::llabs(y) >= kLimit || std::llabs(rot) >= kLimit) {
            error = "a place in \"poses\" is out of range";
            return std::nullopt;
        }
        rec.poses.push_back(
            {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(rot)});
    }
    auto result = j.find("result");
    // The key itself is required: null says the race was not finished, while a missing key is an
    // error.
    if (result == j.end() || !(result->is_null() || result->is_string())) {
        error = "\"result\" must be the result line or null";
        return std::nullopt;
    }
    if (result->is_string()) rec.result = result->get<std::string>();
    if (!r.get(j, "raceTime", rec.raceTime) || !r.get(j, "date", rec.date)) return std::nullopt;
    // Without the finish frame, raceClock would go on adding time after the finish.
    if (rec.finished() && rec.finishFrame == 0) {
        error = "a finished race needs its \"finishFrame\"";
        return std::nullopt;
    }
    return rec;
}

// ---- The recorder -------------------------------------------------------------------

void RaceRecorder::start(Race& race) {
    Game& game = race.game;
    const PlayerData& pd = game.playerData;
    // Starts from an empty recording, so the same recorder can be used for one race after another.
    rec_ = RaceRecording{};
    started_ = true;
    stopped_ = false;
    // A value inputsOf cannot produce, so frame 1 always writes an entry, as the reader demands.
    lastInputs_ = 0xFF;
    rec_.track = pd.selectedTrack;
    rec_.tier = pd.difficulty;
    // Clamped before it is used as an index into the three stats below.
    rec_.car = std::clamp(pd.chosen, 1, kCars);
    rec_.acc = pd.acc[rec_.car];
    rec_.spd = pd.spd[rec_.car];
    rec_.brk = pd.brk[rec_.car];
    rec_.trackHash = trackFileHash(race.loader.trackPath(race.trackName));
    // A track without a best time slot leaves the recording's default in place.
    if (rec_.track >= 1 && rec_.track <= kBestSlots) rec_.best = pd.best[rec_.track];
    int next = race.raceIndex() + 1;
    rec_.nextUnlocked = next >= 1 && next <= kRaceFlags ? pd.unlockedRaces[next] : 0;
    rec_.ratingTimeMs = pd.ratingTimeMs;
    rec_.maxMissions = game.config.max_missions;
    rec_.difficultyModifier = game.config.difficulty_modifier;
    rec_.coinsModifier = game.config.coins_modifier;
    rec_.showTime = game.engine.now();
    showFrame_ = game.engine.frameCount();
    // Kept so that takeResult can work out the coins gained as a difference.
    coinsAtStart_ = pd.coins;
    rec_.poses.reserve(8192);
    rec_.inputs.reserve(1024);
    // Place 0, where the car stands before any frame has run.
    rec_.poses.push_back(trackPoseOf(race));
}

void RaceRecorder::frame(const Race& race, double t) {
    if (!started_ || stopped_) return;
    const int k = ++rec_.frames;
    if (k == 1) {
        rec_.shownInFirstFrame = race.game.engine.frameCount() == showFrame_;
        // The headless clock's frames are whole steps; anything else keeps every time stamp.
        long long f = std::llround(t / kHeadlessFrameMs);
        // The match must be exact, not merely close, because the stamps will later be recomputed
        // from the step number alone. A stamp between two steps, or a negative one, gives -1.
        rec_.firstStep = f >= 0 && fixedStepTime(f) == t ? f : -1;
    } else if (rec_.firstStep >= 0 && fixedStepTime(rec_.firstStep + k - 1) != t) {
        // The first stamp off the fixed step ends the short form. The stamps of frames 1 to k - 1
        // are written out from the old firstStep, which must happen before it is cleared; the line
        // after this block adds frame k's own.
        for (int i = 1; i < k; ++i) rec_.times.push_back(fixedStepTime(rec_.firstStep + i - 1));
        rec_.firstStep = -1;
    }
    if (rec_.firstStep < 0) rec_.times.push_back(t);
    // This is the place after frame k - 1. Frame 1 adds none, since start has already stored place
    // 0.
    if (k > 1) rec_.poses.push_back(trackPoseOf(race));

    std::uint8_t bits = inputsOf(race);
    if (bits != lastInputs_) {
        rec_.inputs.emplace_back(k, bits);
        lastInputs_ = bits;
    }
    const RaceState& st = race.st;
    if (rec_.armFrame == 0 && st.countdownArmed) rec_.armFrame = k;
    // Tested only until it is first set, so the result is taken once and later frames cannot
    // change it.
    if (rec_.finishFrame == 0 && st.playerFinished) {
        rec_.finishFrame = k;
        takeResult(race);
    }
}

void RaceRecorder::stop(const Race& race) {
    if (!started_ || stopped_) return;
    stopped_ = true;
    // With no frames, place 0 is already the one place needed; another would break the count of
    // frames + 1.
    if (rec_.frames == 0) return;
    rec_.poses.push_back(trackPoseOf(race));
    // Finished in the very last frame: no frame after it has seen it.
    if (rec_.finishFrame == 0 && race.st.playerFinished) {
        rec_.finishFrame = rec_.frames + 1;
        takeResult(race);
    }
}

void RaceRecorder::takeResult(const Race& race) {
    const PlayerData& pd = race.game.playerData;
    const RaceState& st = race.st;
    rec_.raceTime = st.raceTime;
    double t = std::floor(st.raceTime / 100) / 10;
    // The best time as it stands now, while the recording's own `best` holds the one from before
    // the race.
    std::string best =
        pd.selectedTrack >= 1 && pd.selectedTrack <= kBestSlots ? formatNumber(pd.best[pd.selectedTrack]) : "-";
    // A non-empty result line is what makes finished() true.
    rec_.result = raceResultLine(rec_.track, rec_.tier, rec_.car, !st.opponentWon, t, best, pd.coins - coinsAtStart_);
    rec_.date = today();
}

}  // namespace apex::race
