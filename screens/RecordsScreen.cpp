/*
 * Shows the best times of one track and tier at a time. beforeShow picks track_ and tier_ and
 * loads records_, and show() then redraws everything from these three. Arrows, tier buttons and
 * keys change track_ or tier_ and call show() again, without reading the records anew. Changes
 * made through a picture wait for its press animation, while the Up and Down keys act at once.
 */
#include "screens/RecordsScreen.h"

#include <algorithm>

#include "race/GhostFiles.h"
#include "shell/Feedback.h"
#include "shell/Game.h"
#include "shell/NumberFormat.h"

namespace apex {

namespace {
const char* const kTierImages[3] = {"Images/normal.png", "Images/fast.png", "Images/furious.png"};
constexpr double kLineStep = 36;

// The glyphs have no dash: 2025-06-02 is shown as 2025/06/02.
std::string shownDate(std::string date) {
    std::replace(date.begin(), date.end(), '-', '/');
    return date;
}
}  // namespace

RecordsScreen::RecordsScreen(Game& g) : MenuScreen(g, "records"), lines_(kCars) {}

// At least 1 and at most kBestSlots, whatever the config says; track_ is kept within this range
// and indexes best[] in show().
int RecordsScreen::tracks() const { return std::clamp(game.config.max_missions, 1, kBestSlots); }

void RecordsScreen::create() {
    const auto& s = game.screen;
    const double cx = s.centerX, cy = s.centerY;
    blackBackground();
    picture("Images/main_bg.png", cx, cy, s.screenWidth, s.screenHeight);
    picture("Images/bg.png", cx, cy, s.screenWidth, s.screenHeight);
    back_ = picture("Images/back.png", cx - 380, cy + 220, 140, 90);
    back_->width = 140;
    back_->height = 63;
    left_ = picture("Images/left.png", cx - 400, cy - 262, 60, 84);
    right_ = picture("Images/right.png", cx + 400, cy - 262, 60, 84);
    for (const plat::Obj& arrow : {left_, right_}) {
        arrow->width = 60;
        arrow->height = 84;
    }
    for (int k = 0; k < 3; ++k) {
        // The tiers sit 110 apart: cy - 140, cy - 30 and cy + 80 for k = 0, 1 and 2. Tier numbers
        // are k + 1.
        double y = cy - 140 + 110 * k;
        tierButtons_[k] = picture(kTierImages[k], cx - 340, y, 192, 80);
        tierButtons_[k]->width = 192;
        tierButtons_[k]->height = 80;
        marks_[k] = picture("Images/arrow2.png", cx - 490, y, 50, 50);
        marks_[k]->width = marks_[k]->height = 50;
        marks_[k]->alpha = 0;
    }
    game.addScreenDump("records", [this] { return dump(); });
}

void RecordsScreen::beforeShow() {
    beginVisit();
    fadeIn(game, kFadeMs);
    // Opens on the race selected last; the selection itself stays as it is.
    track_ = std::clamp(game.playerData.selectedTrack, 1, tracks());
    tier_ = std::clamp(game.playerData.difficulty, 1, 3);
    // Has to come before show(), which filters these entries.
    records_ = race::RaceRecords::load(game);
    show();
}

void RecordsScreen::afterShow() {
    onTap(back_, [this] { back(); });
    onTap(left_, [this] { changeTrack(left_, -1); });
    onTap(right_, [this] { changeTrack(right_, +1); });
    for (int k = 0; k < 3; ++k)
        onTap(tierButtons_[k], [this, k] {
            // The click is played here, so press gets false; with true it would sound twice.
            click(game);
            press(tierButtons_[k], false, [this, k] { changeTier(k + 1); });
        });
    onKey(plat::Key::Left, [this] {
        // show() hides the arrow at the first and last track, and a hidden arrow must not react to
        // its key either.
        if (shown(left_)) changeTrack(left_, -1);
    });
    onKey(plat::Key::Right, [this] {
        if (shown(right_)) changeTrack(right_, +1);
    });
    onKey(plat::Key::Up, [this] {
        if (tier_ > 1) changeTier(tier_ - 1);
    });
    onKey(plat::Key::Down, [this] {
        if (tier_ < 3) changeTier(tier_ + 1);
    });
    onKey(plat::Key::Return, [this] { back(); });
}

void RecordsScreen::onBackKey() {
    // The back key does not pass through the visit's key listener, so endVisit does not shut it
    // off and the check is made here.
    if (visiting()) back();
}

void RecordsScreen::back() {
    press(back_, false);  // like the track screen's back button: no click
    leaveTo("menu2");
}

// The step is applied when the animation ends, so a second press can come in before the arrow is
// hidden. With 3 tracks, two quick steps from track 2 give 3 and then clamp(4) = 3.
void RecordsScreen::changeTrack(const plat::Obj& button, int step) {
    press(button, true, [this, step] {
        track_ = std::clamp(track_ + step, 1, tracks());
        show();
    });
}

void RecordsScreen::changeTier(int tier) {
    tier_ = tier;
    show();
}

void RecordsScreen::show() {
    const double cx = game.screen.centerX, cy = game.screen.centerY;
    setShown(left_, track_ != 1);
    setShown(right_, track_ != tracks());
    for (int k = 1; k <= 3; ++k) setShown(marks_[k - 1], k == tier_);

    TextOptions o;
    o.group = &view();
    o.align = TextAlign::Center;
    o.scale = 0.7;
    game.displayText("records: track " + formatNumber(track_), title_, cx, cy - 262, o);
    o.scale = 0.6;
    double best = game.playerData.best[track_];
    // When there is no best time, a single space replaces the text of the track shown before.
    game.displayText(best != kNoBestTime ? "best: " + formatNumber(best) + " sec" : " ", best_, cx, cy + 260, o);

    // This tier's cars, fastest first (the earlier day first on a tie).
    struct Row {
        int car;
        race::RaceRecords::Entry e;
    };
    std::vector<Row> rows;
    // The key holds track, tier and car in that order.
    for (auto& [key, e] : records_.entries())
        if (std::get<0>(key) == track_ && std::get<1>(key) == tier_) rows.push_back({std::get<2>(key), e});
    // Dates written year-month-day sort by calendar when compared as text. Rows equal in both time
    // and date keep the order of entries().
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.e.time < b.e.time || (a.e.time == b.e.time && a.e.date < b.e.date);
    });
    o.align = TextAlign::Left;
    o.scale = 0.4;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // Slots beyond the last row are cleared, or a shorter list would leave lines of the
        // previous one standing.
        if (i >= rows.size()) {
            game.removeText(lines_[i]);
            continue;
        }
        const Row& r = rows[i];
        // One-digit numbers get an extra space, so "car 7 " and "car 12" are both six characters
        // long.
        std::string car = "car " + std::to_string(r.car) + (r.car < 10 ? " " : "");
        game.displayText(car + "  " + formatNumber(r.e.time) + " sec  " + shownDate(r.e.date), lines_[i], cx - 160,
                         cy - 170 + kLineStep * static_cast<double>(i), o);
    }
    o.scale = 0.45;
    game.displayText(rows.empty() ? "no finished race yet" : " ", empty_, cx - 160, cy - 170, o);
}

void RecordsScreen::removeTexts() {
    game.removeText(title_);
    game.removeText(best_);
    game.removeText(empty_);
    for (auto& l : lines_) game.removeText(l);
}

void RecordsScreen::beforeHide() {
    endVisit();
    removeTexts();
}

void RecordsScreen::destroy() {
    endVisit();
    removeTexts();
    game.removeScreenDump("records");
}

nlohmann::json RecordsScreen::dump() const {
    // Cleared slots show no glyphs and are left out, so "lines" holds just the rows on screen.
    nlohmann::json lines = nlohmann::json::array();
    for (auto& l : lines_)
        if (l.glyphsShown() > 0) lines.push_back(l.text());
    return {{"track", track_},      {"tier", tier_},          {"title", title_.text()},
            {"best", best_.text()}, {"empty", empty_.text()}, {"lines", lines},
            {"left", shown(left_)}, {"right", shown(right_)}, {"leaving", leaving()}};
}

}  // namespace apex
