#include "race/Replay.h"

#include <cmath>

#include "race/GhostFiles.h"
#include "race/RaceScene.h"
#include "shell/NumberFormat.h"

namespace apex::race {

namespace {

constexpr double kStepMs = 1000.0 / 60.0;

std::string place(const TrackPose& p) {
    auto n = [](std::int32_t v) { return formatNumber(v / RaceRecording::kPoseScale); };
    return "(" + n(p.x) + ", " + n(p.y) + ") heading " + n(p.rotation);
}

}  // namespace

std::unique_ptr<ReplayRun> ReplayRun::open(Game& game, const std::string& file) {
    std::string error;
    auto rec = readRecordingFile(file, error);
    if (!rec) {
        game.log("replay: " + file + (error.empty() ? " does not exist" : " could not be read (" + error + ")"));
        game.engine.requestExit(2);
        return nullptr;
    }
    std::unique_ptr<ReplayRun> run(new ReplayRun(game, std::move(*rec), file));
    ReplayRun* r = run.get();
    game.engine.setFrameClock([r](double t) { return r->frameTime(t); });
    // The race is entered as it was: within the frame of its first race frame
    // (from the track screen's fade), or in the frame before it (the autopilot).
    if (r->rec_.shownInFirstFrame)
        game.registrations.timer(game.engine.timers().after(r->rec_.showTime - game.engine.now(), [r] { r->enter(); }));
    else
        game.registrations.listener(game.engine.addFrameListener([r](const plat::FrameEvent&) {
            if (!r->entered_) r->enter();
        }));
    return run;
}

ReplayRun::ReplayRun(Game& game, RaceRecording rec, std::string file)
    : game_(game), rec_(std::move(rec)), file_(std::move(file)) {}

// Frames run one for one with the recorded ones, at their time stamps: the
// frame that enters the race at the moment the screen was shown (unless that
// was the first race frame itself), then each race frame; after them the
// clock goes on in steps of 1000/60 ms.
double ReplayRun::frameTime(double) {
    long i = frameIndex_++;
    long k = rec_.shownInFirstFrame ? i + 1 : i;  // the race frame this engine frame is
    if (k == 0) return rec_.showTime;
    if (k <= rec_.frames) return rec_.frameTime(static_cast<int>(k));
    return rec_.frameTime(rec_.frames) + (k - rec_.frames) * kStepMs;
}

void ReplayRun::enter() {
    entered_ = true;
    PlayerData& pd = game_.playerData;
    Config& cfg = game_.config;
    savedRecord_ = pd;
    savedConfig_ = cfg;
    game_.options.autopilot = false;
    pd.selectedTrack = rec_.track;
    pd.difficulty = rec_.tier;
    pd.chosen = rec_.car;
    pd.acc[rec_.car] = rec_.acc;
    pd.spd[rec_.car] = rec_.spd;
    pd.brk[rec_.car] = rec_.brk;
    if (rec_.track <= kBestSlots) pd.best[rec_.track] = rec_.best;
    int next = raceIndex(rec_.maxMissions, rec_.tier, rec_.track) + 1;
    if (next >= 1 && next <= kRaceFlags) pd.unlockedRaces[next] = rec_.nextUnlocked;
    pd.ratingTimeMs = rec_.ratingTimeMs;
    cfg.max_missions = rec_.maxMissions;
    cfg.difficulty_modifier = rec_.difficultyModifier;
    cfg.coins_modifier = rec_.coinsModifier;
    const std::string track = "level" + std::to_string(rec_.track);
    if (trackFileHash(levels::LevelLoader(game_.engine).trackPath(track)) != rec_.trackHash)
        game_.log("replay: " + track + " has changed since the race was recorded");
    game_.log("replay: " + file_ + ", track=" + std::to_string(rec_.track) + " tier=" + std::to_string(rec_.tier) +
              " car=" + std::to_string(rec_.car) + ", " + std::to_string(rec_.frames) + " frames");
    game_.engine.scenes().change("play");
    auto* scene = dynamic_cast<PlayScene*>(game_.engine.scenes().find("play"));
    if (!scene || !scene->race().trackReady) {
        game_.log("replay failed: the track " + track + " could not be loaded");
        finish(1);
    }
}

void ReplayRun::check(int frame, const TrackPose& now) {
    if (differsAfter_ || frame > rec_.frames) return;
    const TrackPose& then = rec_.poses[static_cast<std::size_t>(frame)];
    if (now == then) return;
    differsAfter_ = frame;
    differsNow_ = now;
    differsRecorded_ = then;
}

bool ReplayRun::beforeFrame(Race& race, int k) {
    if (done_) return true;
    if (k > 1) check(k - 1, trackPoseOf(race));
    if (k > rec_.frames) {
        // The recorded race was left here (from the pause dialog, or its
        // return timer, if this one has not done so by itself).
        game_.engine.scenes().change("tracks");
        return false;
    }
    while (inputAt_ < rec_.inputs.size() && rec_.inputs[inputAt_].first <= k) bits_ = rec_.inputs[inputAt_++].second;
    RaceState& st = race.st;
    st.accelHeld = bits_ & input::kAccel;
    st.brakeHeld = bits_ & input::kBrake;
    st.leftHeld = bits_ & input::kLeft;
    st.rightHeld = bits_ & input::kRight;
    const RacePhase phase = (bits_ & input::kPlaying)  ? RacePhase::Playing
                            : (bits_ & input::kPaused) ? RacePhase::Paused
                                                       : RacePhase::Waiting;
    if (race.phase() != phase) race.setPhase(phase);
    st.countdownArmed = rec_.armFrame > 0 && k >= rec_.armFrame;
    return true;
}

void ReplayRun::raceLeft(const RaceRecording& replayed) {
    if (done_) return;
    if (replayed.frames >= 1 && replayed.frames <= rec_.frames)
        check(replayed.frames, replayed.poses[static_cast<std::size_t>(replayed.frames)]);
    if (replayed.finished())
        game_.log(replayed.result);
    else
        game_.log("replay: the race was left before the finish after " + std::to_string(replayed.frames) + " frames");
    bool same = differsAfter_ == 0 && replayed.frames == rec_.frames && replayed.result == rec_.result;
    if (same) {
        game_.log("replay: the race came out as recorded (" + std::to_string(rec_.frames) + " frames)");
        finish(0);
        return;
    }
    if (differsAfter_) {
        auto clock = rec_.raceClock();
        game_.log("replay failed: the car's place first differs after frame " + std::to_string(differsAfter_) + " of " +
                  std::to_string(rec_.frames) + " (race time " +
                  formatNumber(std::floor(clock[static_cast<std::size_t>(differsAfter_)]) / 1000) +
                  " s): " + place(differsNow_) + ", recorded " + place(differsRecorded_));
    } else if (replayed.frames != rec_.frames) {
        game_.log("replay failed: the race was left after frame " + std::to_string(replayed.frames) +
                  ", recorded after frame " + std::to_string(rec_.frames));
    }
    if (replayed.result != rec_.result)
        game_.log("replay failed: recorded " + (rec_.finished() ? "\"" + rec_.result + "\"" : "no finish"));
    finish(1);
}

void ReplayRun::finish(int status) {
    done_ = true;
    // Nothing of the replayed race stays: the record is saved as it was.
    game_.playerData = savedRecord_;
    game_.config = savedConfig_;
    game_.engine.requestExit(status);
}

}  // namespace apex::race
