// The track screen "tracks": one of max_missions tracks with two arrows, one
// of three difficulty tiers with its button (greyed and locked until the
// race is unlocked), the track's best time and the go button. Entering it
// selects the highest unlocked race and shows an interstitial once enough
// race time has passed.
//
// Keyboard: Left and Right are the arrows, Up and Down pick the tier above
// or below the selected one, Enter is the go button.
#pragma once

#include <array>
#include <vector>

#include "screens/MenuScreen.h"
#include "screens/TargetLine.h"
#include "shell/BitmapText.h"

namespace apex {

class TrackScreen : public MenuScreen {
public:
    explicit TrackScreen(Game& game);
    void create() override;
    void beforeShow() override;
    void afterShow() override;
    void beforeHide() override;
    void destroy() override;
    void onBackKey() override { backToMainMenu(); }

private:
    int tracks() const;
    bool unlocked(int track, int tier) const;
    void selectDefaultRace();
    void showInterstitialIfDue();
    void frame();
    void refresh();
    void selectTier(int tier);
    void showTarget();
    void arrow(const plat::Obj& button, int step);
    void tierTap(int tier);
    nlohmann::json dump() const;

    plat::Obj back_, left_, right_, go_;
    std::array<plat::Obj, 3> tier_, lock_, mark_;
    GlyphSlot title_, bestLine_;
    // Beside the title: the track's name, the coin balance, the picture of
    // the circuit, and under the tiers what opens the first locked one.
    GlyphSlot name_, coins_, unlockHint_;
    std::vector<plat::Obj> maps_;  // tracks 1.. at 0..
    void showProgress(int track);
    void removeTexts();
    TargetLine target_{game};  // the time of the track's target ghost, until beaten
    bool refresh_ = false;
};

}  // namespace apex
