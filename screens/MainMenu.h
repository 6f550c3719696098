// The main menu "menu2": the race button leads to the track screen, the
// garage button to the garage, the "records" line above them to the records
// screen, and the "credits" line opens the credits dialog; "settings" and
// "help" beside it lead to the settings and help screens. The coin balance
// and the races won are shown at the top. The back key here asks whether to
// end the program (shell).
//
// Keyboard: Left and Right put the focus on the garage or the race button,
// Down on the credits line and Up back on the buttons; Up from a button goes
// on to the records line, Down from there back to the buttons. On the bottom
// line Left and Right go from the credits to settings and help. Enter presses
// the focused control, the race button when none has been chosen.
#pragma once

#include "screens/MenuScreen.h"
#include "shell/BitmapText.h"

namespace apex {

class MainMenuScreen : public MenuScreen {
public:
    explicit MainMenuScreen(Game& game);
    void create() override;
    void beforeShow() override;
    void afterShow() override;
    void beforeHide() override;
    void destroy() override;
    // The back key asks before it ends the program.
    void onBackKey() override;

private:
    enum class Focus { None, Garage, Race, Credits, Records, Settings, Help };
    void goTo(const plat::Obj& button, const char* scene);
    void openCredits();
    void openRecords();
    void openScreen(const char* scene);
    void removeTexts();
    void setFocus(Focus f);
    bool onBottomLine() const { return focus_ == Focus::Credits || focus_ == Focus::Settings || focus_ == Focus::Help; }
    void showProgress();
    void pressFocused();
    nlohmann::json dump() const;

    plat::Obj race_, garage_, creditsHotspot_, focusFrame_;
    GlyphSlot credits_;
    plat::Obj recordsHotspot_;  // over the "records" line
    GlyphSlot records_;
    plat::Obj settingsHotspot_, helpHotspot_;  // over the "settings" and "help" lines
    GlyphSlot settings_, help_, coins_, won_;
    Focus focus_ = Focus::None;
    Focus lastButton_ = Focus::Race;
    int creditsOpened_ = 0;
};

}  // namespace apex
