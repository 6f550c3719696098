#include "race/Ghost.h"

#include <algorithm>
#include <cmath>

#include "race/GhostFiles.h"
#include "race/RaceScene.h"

namespace apex::race {

namespace {
constexpr double kGhostAlpha = 0.55;
constexpr double kFadeMs = 500;
constexpr plat::Color kGhostTint{0.75, 0.9, 1, 1};
}  // namespace

GhostPath::GhostPath(const RaceRecording& run) : clock_(run.raceClock()), poses_(run.poses) {
    // A file of another make could hold fewer places than frames; the check
    // on reading makes them equal, this keeps any path usable.
    std::size_t n = std::min(clock_.size(), poses_.size());
    clock_.resize(n);
    poses_.resize(n);
    finishIndex_ =
        n ? static_cast<std::size_t>(std::lower_bound(clock_.begin(), clock_.end(), clock_.back()) - clock_.begin())
          : 0;
}

// The first frame whose time is not before `ms` (clock_.size() when none):
// what a binary search finds, tried first where the last one ended.
std::size_t GhostPath::frameAtOrAfter(double ms) const {
    const std::size_t n = clock_.size();
    for (std::size_t j = lastFound_; j < n && j <= lastFound_ + 1; ++j)
        if ((j == 0 || clock_[j - 1] < ms) && ms <= clock_[j]) return lastFound_ = j;
    return lastFound_ = static_cast<std::size_t>(std::lower_bound(clock_.begin(), clock_.end(), ms) - clock_.begin());
}

GhostPath::Pose GhostPath::at(double ms) const {
    if (poses_.empty()) return {};
    auto pose = [](const TrackPose& p) {
        return Pose{p.x / RaceRecording::kPoseScale, p.y / RaceRecording::kPoseScale,
                    p.rotation / RaceRecording::kPoseScale};
    };
    const std::size_t j = frameAtOrAfter(ms);
    if (j == 0) return pose(poses_.front());
    if (j == clock_.size()) return pose(poses_[finishIndex_]);
    // clock_[j - 1] < ms <= clock_[j]
    double w = (ms - clock_[j - 1]) / (clock_[j] - clock_[j - 1]);
    Pose a = pose(poses_[j - 1]), b = pose(poses_[j]);
    double turn = b.rotation - a.rotation;  // the short way round
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    return {a.x + (b.x - a.x) * w, a.y + (b.y - a.y) * w, a.rotation + turn * w};
}

void GhostCar::create(Race& race) {
    Game& game = race.game;
    if (!game.config.ghost || !race.loadedTrack) return;
    const PlayerData& pd = game.playerData;
    GhostFiles files(game);
    auto run = files.toRace(pd.selectedTrack, pd.difficulty, source_);
    if (!run) return;
    path_.emplace(*run);
    GhostPath::Pose p = path_->at(0);
    plat::Display& display = game.engine.display();
    const ScreenMetrics& s = game.screen;
    // The track stands where its description puts it until the first camera step.
    double x = p.x + (race.worldGroup ? race.worldGroup->x() - s.centerX : 0);
    double y = p.y + (race.worldGroup ? race.worldGroup->y() - s.centerY : 0);
    image_ = display.makeImage("Images/car" + std::to_string(9 + run->car) + ".png", x, y, nullptr, 64, 128);
    if (!image_) {
        image_ = display.makeRect(x, y, 64, 128);
        image_->fill = {0.85, 0.85, 0.9, 1};
    }
    image_->width = 64;
    image_->height = 128;
    image_->setRotation(p.rotation);
    image_->alpha = kGhostAlpha;
    image_->inView = true;  // drawn where the camera shows the track
    image_->tint = kGhostTint;
    image_->blend = plat::BlendMode::Add;  // lighter than what it drives over, and seen through
    image_->name = "ghost";
}

void GhostCar::update(Race& race) {
    if (!image_ || !path_ || !race.worldGroup) return;
    const ScreenMetrics& s = race.game.screen;
    const double t = race.st.raceTime;
    GhostPath::Pose p = path_->at(t);
    image_->setPosition(p.x + race.worldGroup->x() - s.centerX, p.y + race.worldGroup->y() - s.centerY);
    image_->setRotation(p.rotation);
    // Home: it fades away, in race frames (the race clock stands still after
    // the player's own finish).
    if (t >= path_->finishTime()) {
        image_->alpha -= kGhostAlpha * race.st.frameDelta / kFadeMs;
        if (image_->alpha <= 0) destroy();
    }
}

void GhostCar::destroy() {
    if (image_) image_->destroy();
    image_.reset();
}

nlohmann::json GhostCar::dump() const {
    if (!image_) return nullptr;
    return {{"x", image_->x()}, {"y", image_->y()}, {"rotation", image_->rotation()}, {"source", source_}};
}

}  // namespace apex::race
