#include "screens/MainMenu.h"

#include "shell/Feedback.h"
#include "shell/Game.h"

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
    creditsHotspot_->alpha = kHitAreaAlpha;
    recordsHotspot_ =
        game.engine.display().makeRect(s.centerX, s.centerY - layout::kRecordsAboveCentre,
                                       layout::kCreditsHotspot.width, layout::kCreditsHotspot.height, &view());
    recordsHotspot_->alpha = kHitAreaAlpha;
    // Keyboard focus: a thin frame around the focused control, shown only
    // once a key has moved the focus.
    focusFrame_ = game.engine.display().makeRect(0, 0, 10, 10, &view());
    focusFrame_->fill = {1, 1, 1, 0};
    focusFrame_->stroke = {1, 0.85, 0.2, 1};
    focusFrame_->strokeWidth = layout::kFocusFrameStroke;
    focusFrame_->alpha = 0;
    game.addScreenDump("menu2", [this] { return dump(); });
}

void MainMenuScreen::beforeShow() {
    beginVisit();
    focus_ = Focus::None;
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
}

void MainMenuScreen::afterShow() {
    onTap(race_, [this] { goTo(race_, "tracks"); });
    onTap(garage_, [this] { goTo(garage_, "garage"); });
    onTap(creditsHotspot_, [this] { openCredits(); });
    onTap(recordsHotspot_, [this] { openRecords(); });
    onKey(plat::Key::Left, [this] { setFocus(Focus::Garage); });
    onKey(plat::Key::Right, [this] { setFocus(Focus::Race); });
    onKey(plat::Key::Down, [this] { setFocus(focus_ == Focus::Records ? lastButton_ : Focus::Credits); });
    onKey(plat::Key::Up,
          [this] { setFocus(focus_ == Focus::Garage || focus_ == Focus::Race ? Focus::Records : lastButton_); });
    onKey(plat::Key::Return, [this] { pressFocused(); });
}

void MainMenuScreen::onBackKey() {
    plat::Engine& engine = game.engine;
    engine.alerts().show("EXIT?", "Do you want to exit the game?", {"CANCEL", "EXIT"}, [&engine](int button) {
        if (button == 2) engine.requestExit(0);
    });
}

void MainMenuScreen::goTo(const plat::Obj& button, const char* scene) {
    press(button, true);
    leaveTo(scene);
}

void MainMenuScreen::openCredits() {
    click(game);
    ++creditsOpened_;
    game.engine.alerts().show("CREDITS", game.config.creditsDescription, {"OK"});
}

void MainMenuScreen::openRecords() {
    click(game);
    leaveTo("records");
}

void MainMenuScreen::setFocus(Focus f) {
    focus_ = f;
    if (f == Focus::Garage || f == Focus::Race) lastButton_ = f;
    plat::Obj target = f == Focus::Garage    ? garage_
                       : f == Focus::Race    ? race_
                       : f == Focus::Credits ? creditsHotspot_
                       : f == Focus::Records ? recordsHotspot_
                                             : nullptr;
    if (!target) {
        focusFrame_->alpha = 0;
        return;
    }
    focusFrame_->setPosition(target->x(), target->y());
    focusFrame_->width = target->width + layout::kFocusFramePadding;
    focusFrame_->height = target->height + layout::kFocusFramePadding;
    focusFrame_->alpha = 1;
    focusFrame_->raise();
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
        default:
            goTo(race_, "tracks");
            break;
    }
}

void MainMenuScreen::beforeHide() {
    endVisit();
    game.removeText(credits_);
    game.removeText(records_);
}

void MainMenuScreen::destroy() {
    endVisit();
    game.removeText(credits_);
    game.removeText(records_);
    game.removeScreenDump("menu2");
}

nlohmann::json MainMenuScreen::dump() const {
    constexpr const char* names[] = {"none", "garage", "race", "credits", "records"};
    return {{"race", shown(race_)},
            {"garage", shown(garage_)},
            {"credits", credits_.text()},
            {"records", records_.text()},
            {"focus", names[static_cast<int>(focus_)]},
            {"creditsOpened", creditsOpened_},
            {"leaving", leaving()}};
}

}  // namespace apex
