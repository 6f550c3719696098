/*
 * Lets the player choose a track and tier and start the race. The selection lives in
 * `game.playerData`, not in the screen, so it outlasts a visit. Input handlers change it, and an
 * arrow then sets `refresh_`; the next frame() rewrites the texts and picks the tier again.
 * Arrows, locks and tier brightness are recomputed every frame from the unlock flags.
 */
#include "screens/TrackScreen.h"

#include <algorithm>

#include "shell/Feedback.h"
#include "shell/Game.h"
#include "shell/NumberFormat.h"

namespace apex {

namespace {
const char* const kTierImages[3] = {"Images/normal.png", "Images/fast.png", "Images/furious.png"};
}

namespace {
// The five circuits by the shape of their lap.
const std::array<std::string, 5> kTrackNames = {"green fingers", "the hook", "grand infield", "long climb", "the knot"};
const char* const kTierNames[3] = {"normal", "fast", "furious"};
}  // namespace

TrackScreen::TrackScreen(Game& g) : MenuScreen(g, "tracks") {}

// Keeps the configured count within the best-time slots: a max_missions of 0 gives one track, and
// a count above kBestSlots is cut to it.
int TrackScreen::tracks() const { return std::clamp(game.config.max_missions, 1, kBestSlots); }

bool TrackScreen::unlocked(int track, int tier) const {
    int r = raceIndex(tracks(), tier, track);
    // The range check must come first, since it guards the array read; a race outside
    // 1..kRaceFlags counts as locked.
    return r >= 1 && r <= kRaceFlags && game.playerData.unlockedRaces[r] == 1;
}

void TrackScreen::create() {
    const auto& s = game.screen;
    const double cx = s.centerX, cy = s.centerY;
    blackBackground();
    picture("Images/main_bg.png", cx, cy, s.screenWidth, s.screenHeight);
    picture("Images/bg.png", cx, cy, s.screenWidth, s.screenHeight);
    back_ = picture("Images/back.png", layout::kTracksBack, layout::kButtonSize);
    left_ = picture("Images/left.png", layout::kLeftArrow, layout::kArrowSize);
    right_ = picture("Images/right.png", layout::kRightArrow, layout::kArrowSize);
    go_ = picture("Images/go.png", layout::kForwardButton, layout::kButtonSize);
    for (int k = 0; k < 3; ++k) {
        using namespace layout;
        double x = cx + kFirstTier.dx, y = cy + kFirstTier.dy + kTierStep * k;
        tier_[k] = picture(kTierImages[k], x, y, kTierSize.width, kTierSize.height);
        lock_[k] = picture("Images/locked.png", x + kLockDx, y, kLockSize.width, kLockSize.height);
        mark_[k] = picture("Images/arrow2.png", x + kMarkDx, y, kMarkSize.width, kMarkSize.height);
        // Marks start hidden; selectTier() shows the one that applies.
        mark_[k]->alpha = 0;
    }
    // Maps are made just for tracks that have a name: with 8 tracks, `maps_` holds 5.
    for (int t = 1; t <= std::min(tracks(), static_cast<int>(kTrackNames.size())); ++t) {
        plat::Obj map = picture("Images/map" + std::to_string(t) + ".png", layout::kTrackMap, layout::kTrackMapSize);
        // Drawn at the size of the place, whatever the picture's own.
        double k = std::min(layout::kTrackMapSize.width / map->width, layout::kTrackMapSize.height / map->height);
        // One factor for both sides keeps the proportions: an 800 x 400 picture in a 400 x 300
        // place gets min(0.5, 0.75) = 0.5 and becomes 400 x 200.
        map->width *= k;
        map->height *= k;
        map->alpha = 0;
        maps_.push_back(map);
    }
    game.addScreenDump("tracks", [this] { return dump(); });
}

void TrackScreen::beforeShow() {
    beginVisit();
    // beforeHide() removed the texts, so the first frame has to write them again.
    refresh_ = true;
    target_.forget();
    fadeIn(game, kFadeMs);
    // Sets the track alone; the tier follows in refresh(), on the first frame.
    selectDefaultRace();
    showInterstitialIfDue();
}

void TrackScreen::afterShow() {
    onFrame([this](double) { frame(); });
    onTap(back_, [this] {
        press(back_, false);  // the back button plays no click
        leaveTo("menu2");
    });
    onTap(left_, [this] { arrow(left_, -1); });
    onTap(right_, [this] { arrow(right_, +1); });
    onTap(go_, [this] {
        press(go_, true);
        leaveTo("play");
    });
    // `k` is captured by value, as the handlers outlive the loop; tiers count from 1, the array
    // from 0.
    for (int k = 0; k < 3; ++k) onTap(tier_[k], [this, k] { tierTap(k + 1); });

    // A key has no picture to hit, so this wrapper makes it obey what a tap would: no effect while
    // its button is hidden or the screen is leaving.
    auto ifShown = [this](const plat::Obj& o, std::function<void()> fn) {
        return [this, o, fn = std::move(fn)] {
            if (shown(o) && !leaving()) fn();
        };
    };
    onKey(plat::Key::Left, ifShown(left_, [this] { arrow(left_, -1); }));
    onKey(plat::Key::Right, ifShown(right_, [this] { arrow(right_, +1); }));
    onKey(plat::Key::Up, [this] {
        // Steps by one tier and does not skip a locked one: tierTap() clicks and leaves the
        // selection alone.
        if (game.playerData.difficulty > 1) tierTap(game.playerData.difficulty - 1);
    });
    onKey(plat::Key::Down, [this] {
        if (game.playerData.difficulty < 3) tierTap(game.playerData.difficulty + 1);
    });
    onKey(plat::Key::Return, ifShown(go_, [this] {
              press(go_, true);
              leaveTo("play");
          }));
}

void TrackScreen::selectDefaultRace() {
    int n = tracks();
    int highest = 1;
    // The scan runs upwards, so the last unlocked race wins: with races 1, 2 and 4 open, `highest`
    // is 4. With none open it stays 1.
    for (int r = 1; r <= 3 * n; ++r)
        if (game.playerData.unlockedRaces[r] == 1) highest = r;
    game.playerData.selectedTrack = trackOfRace(n, highest);
}

void TrackScreen::showInterstitialIfDue() {
    if (!game.adverts.interstitialDue(game.config.interstitialIntervalMs) || !game.config.adsAdmob) return;
    auto& ads = game.engine.ads();
    ads.setCurrentProvider(kInterstitialProvider);
    ads.show("interstitial");
    // The next interstitial is requested right after this one is shown, to be ready when enough
    // race time has built up again.
    ads.load("interstitial", game.config.admob_id, false);
    // Restarts the race-time count; without it every later entry would find an interstitial due.
    game.adverts.interstitialShown();
}

void TrackScreen::frame() {
    // A stored track beyond the current count is shown as the nearest valid one, without changing
    // the record.
    int t = std::clamp(game.playerData.selectedTrack, 1, tracks());
    setShown(left_, t != 1);
    setShown(right_, t != tracks());
    for (int k = 1; k <= 3; ++k) {
        bool open = unlocked(t, k);
        tier_[k - 1]->alpha = open ? 1 : layout::kLockedTierAlpha;
        setShown(lock_[k - 1], !open);
    }
    if (refresh_) refresh();
}

void TrackScreen::refresh() {
    // Cleared first, so the texts are rewritten once per request and not on every frame.
    refresh_ = false;
    int t = std::clamp(game.playerData.selectedTrack, 1, tracks());
    TextOptions o;
    o.group = &view();
    o.align = TextAlign::Center;
    o.scale = layout::kTrackTitleScale;
    game.displayText("track " + formatNumber(t), title_, xAt(layout::kTrackTitle), yAt(layout::kTrackTitle), o);
    o.scale = layout::kBestLineScale;
    double best = game.playerData.best[t];
    game.displayText(best != kNoBestTime ? "best: " + formatNumber(best) + " sec" : " ", bestLine_,
                     xAt(layout::kBestLine), yAt(layout::kBestLine), o);
    showProgress(t);
    // The highest unlocked tier of the track is selected.
    bool any = false;
    // All marks are hidden here because selectTier() is not called when no tier is open.
    for (auto& m : mark_) setShown(m, false);
    for (int k = 1; k <= 3; ++k)
        if (unlocked(t, k)) {
            // Runs for each open tier in rising order, so the last call stands: with tiers 1 and 2
            // open, `difficulty` ends at 2. Any refresh therefore replaces the tier the player had
            // picked.
            selectTier(k);
            any = true;
        }
    // No tier open on this track: no race to start, and `difficulty` keeps
    // the tier chosen on another track.
    setShown(go_, any);
    // selectTier() would have written the target line; with no tier open it must be done here, or
    // the previous track's target would stay.
    if (!any) showTarget();
}

// Does not check the lock itself: both callers test unlocked() first.
void TrackScreen::selectTier(int tier) {
    for (int k = 1; k <= 3; ++k) setShown(mark_[k - 1], k == tier);
    game.playerData.difficulty = tier;
    showTarget();
}

void TrackScreen::showTarget() {
    int t = std::clamp(game.playerData.selectedTrack, 1, tracks());
    target_.show(t, game.playerData.difficulty, game.screen.centerX, game.screen.centerY + 300, &view());
}

void TrackScreen::arrow(const plat::Obj& button, int step) {
    // The record is saved at the tap, with the selection made so far.
    game.savePlayerData();
    press(button, true, [this, step] {
        // The step is applied in press()'s callback, from the track selected at that moment. The
        // clamp absorbs extra taps: two steps right from track 4 of 5 end at 5.
        game.playerData.selectedTrack = std::clamp(game.playerData.selectedTrack + step, 1, tracks());
        refresh_ = true;
    });
}

void TrackScreen::tierTap(int tier) {
    // A locked tier clicks too, so the sound comes before the check and press() is told not to
    // play its own.
    click(game);
    int t = std::clamp(game.playerData.selectedTrack, 1, tracks());
    if (!unlocked(t, tier)) return;
    press(tier_[tier - 1], false, [this, tier] { selectTier(tier); });
}

void TrackScreen::showProgress(int t) {
    const auto& s = game.screen;
    TextOptions o;
    o.group = &view();
    o.align = TextAlign::Center;
    o.scale = layout::kTrackNameScale;
    game.displayText(t <= static_cast<int>(kTrackNames.size()) ? kTrackNames[static_cast<std::size_t>(t - 1)] : " ",
                     name_, xAt(layout::kTrackName), yAt(layout::kTrackName), o);
    // Past the last map, every picture is hidden: track 6 with five maps shows none.
    for (int k = 1; k <= static_cast<int>(maps_.size()); ++k) setShown(maps_[static_cast<std::size_t>(k - 1)], k == t);
    // The races open one after another: the first locked tier of this track
    // opens with a win of the race before it.
    std::string hint = " ";
    for (int k = 1; k <= 3; ++k) {
        if (unlocked(t, k)) continue;
        // If the race before is track 5 on tier 1 and `k` is 2, the hint reads "win track 5 on
        // normal to open fast". With all three tiers open the hint stays blank.
        int before = raceIndex(tracks(), k, t) - 1;
        hint = "win track " + std::to_string(trackOfRace(tracks(), before)) + " on " +
               kTierNames[tierOfRace(tracks(), before) - 1] + " to open " + kTierNames[k - 1];
        break;
    }
    o.scale = layout::kUnlockHintScale;
    game.displayText(hint, unlockHint_, xAt(layout::kUnlockHint), yAt(layout::kUnlockHint), o);
    // Right-aligned text ends at its x, so a growing balance extends to the left and keeps the
    // margin.
    o.align = TextAlign::Right;
    o.scale = layout::kProgressScale;
    game.displayText("coins: " + formatNumber(double(game.playerData.coins)), coins_,
                     s.screenLeft + s.screenWidth - layout::kProgressMargin, s.screenTop + layout::kProgressMargin, o);
}

// Leaves out the target line, which has its own slot; callers remove `target_` separately.
void TrackScreen::removeTexts() {
    for (GlyphSlot* t : {&title_, &bestLine_, &name_, &coins_, &unlockHint_}) game.removeText(*t);
}

void TrackScreen::beforeHide() {
    endVisit();
    removeTexts();
    target_.remove();
}

void TrackScreen::destroy() {
    endVisit();
    removeTexts();
    target_.remove();
    game.removeScreenDump("tracks");
}

nlohmann::json TrackScreen::dump() const {
    nlohmann::json tiers = nlohmann::json::array();
    // The tiers describe the clamped track, while "trackchosen" reports the stored value as it is.
    int t = std::clamp(game.playerData.selectedTrack, 1, tracks());
    for (int k = 1; k <= 3; ++k)
        tiers.push_back({{"tier", k},
                         {"unlocked", unlocked(t, k)},
                         {"alpha", tier_[k - 1]->alpha},
                         {"lock", shown(lock_[k - 1])},
                         {"mark", shown(mark_[k - 1])}});
    return {{"trackchosen", game.playerData.selectedTrack},
            {"difficulty", game.playerData.difficulty},
            {"refresh", refresh_},
            {"title", title_.text()},
            {"best", bestLine_.text()},
            {"name", name_.text()},
            {"unlockHint", unlockHint_.text()},
            {"coins", coins_.text()},
            {"target", target_.text()},
            {"left", shown(left_)},
            {"right", shown(right_)},
            {"go", shown(go_)},
            {"back", shown(back_)},
            {"tiers", tiers},
            {"leaving", leaving()}};
}

}  // namespace apex
