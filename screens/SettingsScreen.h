// The settings screen "settings", reached from the main menu's "settings"
// line: one row each for the music, the sound effects, full screen, the race
// camera, the on-screen controls and the ghost car. A tap on a row (or Enter,
// Left or Right on the focused one) steps it to its next value, which takes
// effect at once and is written to the settings file. Up and Down move the
// focus; the back button, the back key or Enter on "back" return to the main
// menu.
#pragma once

#include <array>

#include "screens/MenuScreen.h"
#include "shell/BitmapText.h"

namespace apex {

class SettingsScreen : public MenuScreen {
public:
    static constexpr int kRows = 6;

    explicit SettingsScreen(Game& game);
    void create() override;
    void beforeShow() override;
    void afterShow() override;
    void beforeHide() override;
    void onBackKey() override;
    void destroy() override;

private:
    void step(int row, int direction);
    void showRows();
    void setFocus(int row);  // 0..kRows-1, kRows for the back button, -1 none
    void back();
    void removeTexts();
    nlohmann::json dump() const;

    plat::Obj back_, focusFrame_;
    std::array<plat::Obj, kRows> hotspots_;
    std::array<GlyphSlot, kRows> lines_;
    GlyphSlot title_;
    int focus_ = -1;
};

}  // namespace apex
