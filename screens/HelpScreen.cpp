/*
 * Shows the help page over the menu background and leads back to the main menu. The page is opened
 * when a visit begins and closed when it ends. Tap, Enter and back key all end in back().
 */
#include "screens/HelpScreen.h"

#include "shell/Feedback.h"
#include "shell/Game.h"

namespace apex {

namespace {
constexpr layout::Offset kHelpBack{-520, 300};
constexpr layout::Size kHelpBackSize{140, 63};
}  // namespace

HelpScreen::HelpScreen(Game& g) : MenuScreen(g, "help"), page_(g) {}

void HelpScreen::create() {
    const auto& s = game.screen;
    blackBackground();
    picture("Images/main_bg.png", s.centerX, s.centerY, s.screenWidth, s.screenHeight);
    back_ = picture("Images/back.png", kHelpBack, kHelpBackSize);
    // Set explicitly so that a loaded image also takes this size, not just the box drawn for a
    // missing file.
    back_->width = kHelpBackSize.width;
    back_->height = kHelpBackSize.height;
    game.addScreenDump("help", [this] { return page_.dump(); });
}

void HelpScreen::beforeShow() {
    beginVisit();
    fadeIn(game, kFadeMs);
    page_.open(&view(), true);
    // The page has just been opened in the same view; raising the button keeps it on top.
    back_->raise();
}

void HelpScreen::afterShow() {
    onTap(back_, [this] { back(); });
    onKey(plat::Key::Return, [this] { back(); });
}

void HelpScreen::onBackKey() {
    // Ignored outside a visit, so the screen is not left twice.
    if (visiting()) back();
}

void HelpScreen::back() {
    press(back_, false);
    leaveTo("menu2");
}

void HelpScreen::beforeHide() {
    endVisit();
    page_.close();
}

void HelpScreen::destroy() {
    endVisit();
    page_.close();
    game.removeScreenDump("help");
}

}  // namespace apex
