/*
 * Holds the player on the title picture until the interstitial wait ends, then lets one tap lead
 * to the main menu. The wait itself lives in `game.adverts`, where other code can end it as well,
 * so each step here asks for it anew. beforeShow() resets the poll state, frame() polls the
 * advertising client and ends the wait on success or timeout, and tapAnywhere() ignores taps until
 * then.
 */
#include "screens/TitleScreen.h"

#include "shell/Feedback.h"
#include "shell/Game.h"

namespace apex {

namespace {
constexpr const char* kLoading = "loading, please wait";
constexpr const char* kTapToPlay = "tap to play!";
}  // namespace

TitleScreen::TitleScreen(Game& g) : MenuScreen(g, "menu") {}

void TitleScreen::create() {
    const auto& s = game.screen;
    // `fader` lives for the whole run, at the top level of the display; the
    // game starts on black and the title fades in from it.
    if (!game.fader || game.fader->isRemoved()) {
        game.fader = game.engine.display().makeRect(s.centerX, s.centerY, s.screenWidth, s.screenHeight);
        game.fader->fill = {0, 0, 0, 1};
        game.fader->name = "fader";
    }
    game.fader->alpha = 1;
    game.fader->raise();
    blackBackground();
    picture("Images/title.jpg", s.centerX, s.centerY, s.screenWidth, s.screenHeight);
    game.addScreenDump("menu", [this] { return dump(); });
}

void TitleScreen::beforeShow() {
    beginVisit();
    // With AdMob off no interstitial will come, so the wait ends before the line is chosen.
    if (!game.config.adsAdmob) game.adverts.stopWaitingForInterstitial();
    // The text is picked when the delay fires, so it matches the wait as it stands then.
    after(kLineDelayMs, [this] { writeLine(game.adverts.waitingForInterstitial() ? kLoading : kTapToPlay); });
    previousFrame_ = 0;
    sincePoll_ = 0;
    // The first frame polls at once instead of after a full interval.
    pollDue_ = true;
    enteredAt_ = game.engine.now();
    fadeIn(game, kFadeMs);
}

void TitleScreen::afterShow() {
    onAnyTap([this] { tapAnywhere(); });
    onKey(plat::Key::Return, [this] { tapAnywhere(); });
    onFrame([this](double now) { frame(now); });
}

void TitleScreen::onBackKey() {
    game.log("back key on the title screen: ending the program");
    game.engine.requestExit(0);
}

void TitleScreen::frame(double now) {
    sincePoll_ += now - previousFrame_;
    previousFrame_ = now;
    if (sincePoll_ > kPollMs) {
        // The surplus is dropped: with 100 ms frames a poll falls due at 600 ms, and counting
        // restarts from 0.
        sincePoll_ = 0;
        pollDue_ = true;
    }
    if (game.adverts.waitingForInterstitial() && pollDue_) {
        pollDue_ = false;
        ++polls_;
        if (game.engine.ads().isLoaded("interstitial")) {
            game.adverts.stopWaitingForInterstitial();
            writeLine(kTapToPlay);
        }
    }
    if (game.adverts.waitingForInterstitial() && now - enteredAt_ >= kMaxAdWaitMs) {
        game.log("title screen: no interstitial after " + std::to_string(int(kMaxAdWaitMs / 1000)) +
                 " s; accepting taps without one");
        // The line is left to the check below, which rewrites it in this same frame.
        game.adverts.stopWaitingForInterstitial();
    }
    // Someone else (the services' start-up) may clear the wait: the line
    // never asks the player to wait while taps are accepted.
    if (!game.adverts.waitingForInterstitial() && line_.text() == kLoading) writeLine(kTapToPlay);
}

void TitleScreen::writeLine(const char* text) {
    TextOptions o;
    o.scale = layout::kTitleLineScale;
    o.align = TextAlign::Center;
    game.displayText(text, line_, game.screen.centerX, game.screen.screenBottom - layout::kTitleLineFromBottom, o);
}

void TitleScreen::tapAnywhere() {
    if (game.adverts.waitingForInterstitial()) return;
    if (game.config.adsAdmob) {
        game.engine.ads().setCurrentProvider(kInterstitialProvider);
        game.engine.ads().show("interstitial");
    }
    leaveTo("menu2");
}

void TitleScreen::beforeHide() {
    endVisit();
    game.removeText(line_);
}

void TitleScreen::afterHide() {
    // The main menu has taken over: this destroys the title screen, `fader` stays.
    game.engine.scenes().destroyHidden();
}

void TitleScreen::destroy() {
    // Repeats beforeHide()'s clean-up; removing the text of an emptied slot does nothing.
    endVisit();
    game.removeText(line_);
    // The dump callback holds `this`, so it must go before the screen does.
    game.removeScreenDump("menu");
}

nlohmann::json TitleScreen::dump() const {
    return {{"state", game.adverts.waitingForInterstitial() ? "waiting" : "ready"},
            {"line", line_.text()},
            {"polls", polls_},
            {"leaving", leaving()}};
}

}  // namespace apex
