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
    race_ = picture("Images/race.png", s.centerX + 250, s.centerY, 320, 200);
    garage_ = picture("Images/garage.png", s.centerX - 250, s.centerY, 320, 200);
    // The credits line is made of glyphs; an almost invisible box over it takes its taps.
    creditsHotspot_ = game.engine.display().makeRect(s.centerX, s.screenBottom - 100, 300, 80, &view());
    creditsHotspot_->alpha = 0.01;
    recordsHotspot_ = game.engine.display().makeRect(s.centerX, s.centerY - 230, 300, 80, &view());
    recordsHotspot_->alpha = 0.01;
    // Keyboard focus: a thin frame around the focused control, shown only
    // once a key has moved the focus.
    focusFrame_ = game.engine.display().makeRect(0, 0, 10, 10, &view());
    focusFrame_->fill = {1, 1, 1, 0};
    focusFrame_->stroke = {1, 0.85, 0.2, 1};
    focusFrame_->strokeWidth = 5;
    focusFrame_->alpha = 0;
    game.screenDumps["menu2"] = [this] { return dump(); };
}

void MainMenuScreen::beforeShow() {
    beginVisit();
    focus_ = Focus::None;
    lastButton_ = Focus::Race;
    setFocus(Focus::None);
    fadeIn(game, kFadeMs);
    TextOptions o;
    o.scale = 0.6;
    o.group = &view();
    o.align = "center";
    game.displayText("credits", credits_, game.screen.centerX, game.screen.screenBottom - 100, o);
    game.displayText("records", records_, game.screen.centerX, game.screen.centerY - 230, o);
}

void MainMenuScreen::afterShow() {
    onTap(race_, [this] { goTo(race_, "tracks"); });
    onTap(garage_, [this] { goTo(garage_, "garage"); });
    onTap(creditsHotspot_, [this] { openCredits(); });
    onTap(recordsHotspot_, [this] { openRecords(); });
    onKey("left", [this] { setFocus(Focus::Garage); });
    onKey("right", [this] { setFocus(Focus::Race); });
    onKey("down", [this] { setFocus(focus_ == Focus::Records ? lastButton_ : Focus::Credits); });
    onKey("up", [this] { setFocus(focus_ == Focus::Garage || focus_ == Focus::Race ? Focus::Records : lastButton_); });
    onKey("return", [this] { pressFocused(); });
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
    focusFrame_->width = target->width + 24;
    focusFrame_->height = target->height + 24;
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
    game.screenDumps.erase("menu2");
}

nlohmann::json MainMenuScreen::dump() const {
    static const char* names[] = {"none", "garage", "race", "credits", "records"};
    return {{"race", shown(race_)},
            {"garage", shown(garage_)},
            {"credits", credits_.text()},
            {"records", records_.text()},
            {"focus", names[static_cast<int>(focus_)]},
            {"creditsOpened", creditsOpened_},
            {"leaving", leaving()}};
}

}  // namespace apex
