/*
 * Lets the player go on to the track, garage, records, settings and help screens, by tap or by
 * keyboard. create builds pictures and tap boxes, while beforeShow and afterShow add the texts and
 * handlers of one visit. Taps and the Return key end in the same calls: goTo and openScreen finish
 * in leaveTo, openCredits stays on the screen. The arrow keys only move the focus, which setFocus
 * draws and pressFocused acts on. beforeShow has to run before afterShow, because beginVisit drops
 * the handlers attached earlier.
 */
#include "screens/MainMenu.h"

#include <algorithm>

#include "shell/Feedback.h"
#include "shell/Game.h"
#include "shell/NumberFormat.h"

namespace apex {

MainMenuScreen::MainMenuScreen(Game& g) : MenuScreen(g, "menu2") {}

void MainMenuScreen::create() {
    const auto& s = game.screen;
    blackBackground();
    picture("Images/main_bg.png", s.centerX, s.centerY, s.screenWidth, s.screenHeight);
    picture("Images/bg.png", s.centerX, s.centerY, s.screenWidth, s.screenHeight);
    race_ = picture("Images/race.png", layout::kRaceButton, layout::kMenuButtonSize);
    garage_ = picture("Images/garage.png", layout::kGarageButton, layout::kMenuButtonSize);
    // The credits line is made of glyphs; an almost invisible box over it takes its taps.
    creditsHotspot_ =
        game.engine.display().makeRect(s.centerX, s.screenBottom - layout::kCreditsFromBottom,
                                       layout::kCreditsHotspot.width, layout::kCreditsHotspot.height, &view());
    // The alpha has to stay above zero: shown() counts zero as hidden, and hidden objects take no
    // taps.
    creditsHotspot_->alpha = kHitAreaAlpha;
    recordsHotspot_ =
        game.engine.display().makeRect(s.centerX, s.centerY - layout::kRecordsAboveCentre,
                                       layout::kCreditsHotspot.width, layout::kCreditsHotspot.height, &view());
    recordsHotspot_->alpha = kHitAreaAlpha;
    for (auto [spot, dx] :
         {std::pair{&settingsHotspot_, -layout::kMenuSideLineDx}, std::pair{&helpHotspot_, layout::kMenuSideLineDx}}) {
        *spot = game.engine.display().makeRect(s.centerX + dx, s.screenBottom - layout::kCreditsFromBottom,
                                               layout::kCreditsHotspot.width, layout::kCreditsHotspot.height, &view());
        (*spot)->alpha = kHitAreaAlpha;
    }
    // Keyboard focus: a thin frame around the focused control, shown only
    // once a key has moved the focus.
    focusFrame_ = game.engine.display().makeRect(0, 0, 10, 10, &view());
    // Only the stroke is to be seen, so the fill is fully transparent. The 10 by 10 size is a
    // placeholder, since frameFocus sets position and size whenever it shows the frame.
    focusFrame_->fill = {1, 1, 1, 0};
    focusFrame_->stroke = {1, 0.85, 0.2, 1};
    focusFrame_->strokeWidth = layout::kFocusFrameStroke;
    focusFrame_->alpha = 0;
    game.addScreenDump("menu2", [this] { return dump(); });
}

void MainMenuScreen::beforeShow() {
    beginVisit();
    focus_ = Focus::None;
    // setFocus(None) leaves lastButton_ alone, so without this reset the first Up could land on
    // the button used in an earlier visit.
    lastButton_ = Focus::Race;
    setFocus(Focus::None);
    fadeIn(game, kFadeMs);
    TextOptions o;
    o.scale = layout::kCreditsScale;
    o.group = &view();
    o.align = TextAlign::Center;
    game.displayText("credits", credits_, game.screen.centerX, game.screen.screenBottom - layout::kCreditsFromBottom,
                     o);
    game.displayText("records", records_, game.screen.centerX, game.screen.centerY - layout::kRecordsAboveCentre, o);
    const double bottomLine = game.screen.screenBottom - layout::kCreditsFromBottom;
    game.displayText("settings", settings_, game.screen.centerX - layout::kMenuSideLineDx, bottomLine, o);
    game.displayText("help", help_, game.screen.centerX + layout::kMenuSideLineDx, bottomLine, o);
    showProgress();
}

void MainMenuScreen::showProgress() {
    const auto& s = game.screen;
    const PlayerData& p = game.playerData;
    const int races = 3 * std::clamp(game.config.max_missions, 1, kBestSlots);
    // A race is won once the race after it is open.
    int won = 0;
    // Slot r speaks for race r - 1, hence the range from 2 to races + 1. With 6 races slots 2 to 7
    // are read, and a 1 in slot 4 means race 3 is won. kRaceFlags caps the index when races + 1 is
    // larger.
    for (int r = 2; r <= races + 1 && r <= kRaceFlags; ++r) won += p.unlockedRaces[r] == 1 ? 1 : 0;
    TextOptions o;
    o.scale = layout::kProgressScale;
    o.group = &view();
    o.align = TextAlign::Left;
    game.displayText("coins: " + formatNumber(double(p.coins)), coins_, s.screenLeft + layout::kProgressMargin,
                     s.screenTop + layout::kProgressMargin, o);
    o.align = TextAlign::Right;
    game.displayText("races won: " + std::to_string(won) + " / " + std::to_string(races), won_,
                     s.screenLeft + s.screenWidth - layout::kProgressMargin, s.screenTop + layout::kProgressMargin, o);
}

void MainMenuScreen::afterShow() {
    onTap(race_, [this] { goTo(race_, "tracks"); });
    onTap(garage_, [this] { goTo(garage_, "garage"); });
    onTap(creditsHotspot_, [this] { openCredits(); });
    onTap(recordsHotspot_, [this] { openRecords(); });
    onTap(settingsHotspot_, [this] { openScreen("settings"); });
    onTap(helpHotspot_, [this] { openScreen("help"); });
    // Off the bottom line Left lands on the garage whatever had the focus, even nothing. On it
    // each press moves one place and stops at the end: help, credits, settings, settings.
    onKey(plat::Key::Left, [this] {
        setFocus(!onBottomLine() ? Focus::Garage : focus_ == Focus::Help ? Focus::Credits : Focus::Settings);
    });
    onKey(plat::Key::Right, [this] {
        setFocus(!onBottomLine() ? Focus::Race : focus_ == Focus::Settings ? Focus::Credits : Focus::Help);
    });
    onKey(plat::Key::Down, [this] {
        if (!onBottomLine()) setFocus(focus_ == Focus::Records ? lastButton_ : Focus::Credits);
    });
    // With no focus yet, Up goes to lastButton_, which is the race button at the start of a visit.
    onKey(plat::Key::Up,
          [this] { setFocus(focus_ == Focus::Garage || focus_ == Focus::Race ? Focus::Records : lastButton_); });
    onKey(plat::Key::Return, [this] { pressFocused(); });
}

void MainMenuScreen::onBackKey() {
    plat::Engine& engine = game.engine;
    // The labels are numbered from 1 in their order, so 2 is EXIT and another answer leaves the
    // program running. The callback captures the engine alone and so does not depend on this
    // screen.
    engine.alerts().show("EXIT?", "Do you want to exit the game?", {"CANCEL", "EXIT"}, [&engine](int button) {
        if (button == 2) engine.requestExit(0);
    });
}

// The press animation and the fade start together: press gets no follow-up action, and leaveTo
// does not wait for the animation.
void MainMenuScreen::goTo(const plat::Obj& button, const char* scene) {
    press(button, true);
    leaveTo(scene);
}

void MainMenuScreen::openCredits() {
    click(game);
    ++creditsOpened_;
    game.engine.alerts().show("CREDITS", game.config.creditsDescription, {"OK"});
}

void MainMenuScreen::openRecords() { openScreen("records"); }

void MainMenuScreen::openScreen(const char* scene) {
    click(game);
    leaveTo(scene);
}

// Only the two buttons are remembered in lastButton_, so a detour keeps the way back: Garage, Down
// to Credits, then Up gives Garage again. Focus::None yields a null target, which hides the frame.
void MainMenuScreen::setFocus(Focus f) {
    focus_ = f;
    if (f == Focus::Garage || f == Focus::Race) lastButton_ = f;
    plat::Obj target = f == Focus::Garage     ? garage_
                       : f == Focus::Race     ? race_
                       : f == Focus::Credits  ? creditsHotspot_
                       : f == Focus::Records  ? recordsHotspot_
                       : f == Focus::Settings ? settingsHotspot_
                       : f == Focus::Help     ? helpHotspot_
                                              : nullptr;
    frameFocus(*focusFrame_, target);
}

void MainMenuScreen::pressFocused() {
    switch (focus_) {
        case Focus::Garage:
            goTo(garage_, "garage");
            break;
        case Focus::Credits:
            openCredits();
            break;
        case Focus::Records:
            openRecords();
            break;
        case Focus::Settings:
            openScreen("settings");
            break;
        case Focus::Help:
            openScreen("help");
            break;
        default:
            goTo(race_, "tracks");
            break;
    }
}

void MainMenuScreen::removeTexts() {
    for (GlyphSlot* t : {&credits_, &records_, &settings_, &help_, &coins_, &won_}) game.removeText(*t);
}

void MainMenuScreen::beforeHide() {
    endVisit();
    removeTexts();
}

void MainMenuScreen::destroy() {
    endVisit();
    removeTexts();
    // The callback registered in create holds this, so it must not stay behind when the screen
    // goes.
    game.removeScreenDump("menu2");
}

nlohmann::json MainMenuScreen::dump() const {
    // Indexed by the value of Focus, so the order must follow the enum: Credits is 3, and names[3]
    // is "credits".
    constexpr const char* names[] = {"none", "garage", "race", "credits", "records", "settings", "help"};
    return {{"race", shown(race_)},
            {"garage", shown(garage_)},
            {"credits", credits_.text()},
            {"records", records_.text()},
            {"coins", coins_.text()},
            {"won", won_.text()},
            {"focus", names[static_cast<int>(focus_)]},
            {"creditsOpened", creditsOpened_},
            {"leaving", leaving()}};
}

}  // namespace apex
