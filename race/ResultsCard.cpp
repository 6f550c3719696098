/*
 * Turns a race's result into four lines of text and draws them on a panel near the bottom of the
 * screen, green for a win and red for a loss. show() takes the lines from resultLines(), sizes the
 * panel by their count and gives each line a text slot. destroy() removes the texts and the panel
 * but keeps the lines, so lines() still answers when shown() is false.
 */
#include "race/ResultsCard.h"

#include <cmath>

#include "race/RaceScene.h"
#include "race/Tuning.h"
#include "shell/NumberFormat.h"

namespace apex::race {

namespace {
// Rounds to tenths before formatting: 12.34 becomes 123.4, then 123, then 12.3.
std::string seconds(double s) { return formatNumber(std::round(s * 10) / 10) + "s"; }
}  // namespace

std::vector<std::string> resultLines(const RaceResult& r) {
    std::vector<std::string> out;
    out.push_back(std::string(r.won ? "won" : "lost") + " by " + seconds(r.marginSeconds));
    out.push_back("race time " + seconds(r.raceTime) + "   best " + seconds(r.best) + (r.newBest ? " new!" : ""));
    // Only rewards above zero are named; the comma goes in only when both are, and an empty string
    // becomes "none" below.
    std::string coins;
    if (r.bestCoins > 0) coins += "best time +" + formatNumber(double(r.bestCoins));
    if (r.winCoins > 0)
        coins += (coins.empty() ? "" : ", ") + std::string("first win +") + formatNumber(double(r.winCoins));
    out.push_back("coins: " + (coins.empty() ? std::string("none") : coins));
    out.push_back(r.unlockedTrack > 0
                      ? "unlocked: track " + std::to_string(r.unlockedTrack) + " tier " + std::to_string(r.unlockedTier)
                      : std::string("unlocked: nothing new"));
    return out;
}

void ResultsCard::show(Race& race, const RaceResult& result) {
    // Showing again first takes down the card already up, so its panel and texts are not left
    // behind.
    destroy(race);
    Game& game = race.game;
    const ScreenMetrics& s = game.screen;
    lines_ = resultLines(result);
    // Four lines give 28 × 4 + 2 × 10 = 132 units, which puts the top 142 above the screen's
    // bottom edge.
    double height = kCardLineStep * static_cast<double>(lines_.size()) + 2 * kCardPadding;
    double top = s.screenBottom - kCardFromBottom - height;
    panel_ = game.engine.display().makeRect(s.centerX, top + height / 2, kCardWidth, height);
    panel_->fill = result.won ? plat::Color{0.08, 0.3, 0.12, 1} : plat::Color{0.35, 0.08, 0.08, 1};
    panel_->stroke = {1, 1, 1, 1};
    panel_->strokeWidth = 3;
    panel_->raise();  // over the fade that has just begun
    slots_.clear();
    slots_.resize(lines_.size());  // each its own slot
    TextOptions o;
    o.scale = kCardScale;
    o.align = TextAlign::Center;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        game.displayText(lines_[i], slots_[i], s.centerX,
                         top + kCardPadding + kCardLineStep * (static_cast<double>(i) + 0.5), o);
}

void ResultsCard::destroy(Race& race) {
    for (auto& slot : slots_) race.game.removeText(slot);
    slots_.clear();
    if (panel_) panel_->destroy();
    panel_.reset();
}

}  // namespace apex::race
