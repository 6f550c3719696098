// The title screen "menu": the title picture on black and one line at the
// bottom, "loading, please wait" until the first interstitial is loaded, then
// "tap to play!". A tap (or Enter) shows the interstitial and moves on to the
// main menu. It also creates `fader`, the black rectangle of every fade.
#pragma once

#include <memory>

#include "screens/MenuScreen.h"
#include "shell/BitmapText.h"

namespace apex {

class TitleScreen : public MenuScreen {
public:
    explicit TitleScreen(Game& game);
    void create() override;
    void beforeShow() override;
    void afterShow() override;
    void beforeHide() override;
    void afterHide() override;
    void destroy() override;
    // The back key ends the program.
    void onBackKey() override;

    // Longest wait for the first interstitial before taps are accepted anyway.
    static constexpr double kMaxAdWaitMs = 15000;
    static constexpr double kPollMs = 500;
    static constexpr double kLineDelayMs = 50;

private:
    void frame(double now);
    void tapAnywhere();
    void writeLine(const char* text);
    nlohmann::json dump() const;

    GlyphSlot line_;
    // Poll state: previous frame time, time since the last poll, a poll due.
    double previousFrame_ = 0;
    double sincePoll_ = 0;
    bool pollDue_ = true;
    double enteredAt_ = 0;
    int polls_ = 0;
};

}  // namespace apex
