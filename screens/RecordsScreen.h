// The records screen "records", reached from the main menu: for one track at
// a time (the arrows) and one tier (the three tier buttons), the best time of
// every car driven there with the day it was driven, fastest first, and the
// track's best time from the player record. The back button (or the back
// key) returns to the main menu.
//
// Keyboard: Left and Right change the track, Up and Down the tier, Enter
// (like the back key) goes back to the main menu.
#pragma once

#include <array>
#include <vector>

#include "race/GhostFiles.h"
#include "screens/MenuScreen.h"
#include "shell/BitmapText.h"

namespace apex {

class RecordsScreen : public MenuScreen {
public:
    explicit RecordsScreen(Game& game);
    void create() override;
    void beforeShow() override;
    void afterShow() override;
    void beforeHide() override;
    void onBackKey() override;
    void destroy() override;

private:
    int tracks() const;
    void show();
    void changeTrack(const plat::Obj& button, int step);
    void changeTier(int tier);
    void back();
    void removeTexts();
    nlohmann::json dump() const;

    plat::Obj back_, left_, right_;
    std::array<plat::Obj, 3> tierButtons_, marks_;
    GlyphSlot title_, best_, empty_;
    std::vector<GlyphSlot> lines_;
    race::RaceRecords records_;  // read once a visit
    int track_ = 1, tier_ = 1;
};

}  // namespace apex
