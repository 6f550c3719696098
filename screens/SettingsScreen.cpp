/*
 * Lets the player change settings row by row, by tap or by keyboard. The row number is the common
 * thread: it selects the tap box, the text slot, the name, the value and the case in step(). A
 * change goes from a copy of the current settings through changeSettings, after which showRows
 * reads the config again. focus_ runs from -1 (nothing) over the rows to kRows, which stands for
 * the back button.
 */
#include "screens/SettingsScreen.h"

#include <algorithm>

#include "shell/Feedback.h"
#include "shell/Game.h"
#include "shell/Settings.h"

namespace apex {

namespace {
// Row i is centred at 170 - 64 * i above the centre: row 0 at 170 above, row 5 at 150 below. Boxes
// 56 high on a step of 64 leave a gap of 8, so neighbouring rows do not share taps.
constexpr double kFirstRowAboveCentre = 170, kRowStep = 64, kRowScale = 0.55, kTitleScale = 0.9;
constexpr double kTitleAboveCentre = 270;
constexpr layout::Size kRowHotspot{720, 56};
// The order must match the cases in step() and the values in showRows(); a name moved alone would
// stand beside another setting's value.
const char* const kRowNames[SettingsScreen::kRows] = {"music",  "sounds",         "fullscreen",
                                                      "camera", "touch controls", "ghost"};

// The next of `choices` after `value`, in `direction`, round and round.
std::string stepped(const std::vector<std::string>& choices, const std::string& value, int direction) {
    auto it = std::find(choices.begin(), choices.end(), value);
    int n = static_cast<int>(choices.size());
    int i = it == choices.end() ? 0 : static_cast<int>(it - choices.begin());
    return choices[static_cast<std::size_t>(((i + direction) % n + n) % n)];
}

// The glyphs have no dash.
std::string undashed(std::string value) {
    std::replace(value.begin(), value.end(), '-', ' ');
    return value;
}

std::string onOff(bool on) { return on ? "on" : "off"; }
}  // namespace

SettingsScreen::SettingsScreen(Game& g) : MenuScreen(g, "settings") {}

void SettingsScreen::create() {
    const auto& s = game.screen;
    blackBackground();
    picture("Images/main_bg.png", s.centerX, s.centerY, s.screenWidth, s.screenHeight);
    picture("Images/bg.png", s.centerX, s.centerY, s.screenWidth, s.screenHeight);
    back_ = picture("Images/back.png", layout::kTracksBack, layout::kButtonSize);
    for (int i = 0; i < kRows; ++i) {
        hotspots_[i] = game.engine.display().makeRect(s.centerX, s.centerY - kFirstRowAboveCentre + kRowStep * i,
                                                      kRowHotspot.width, kRowHotspot.height, &view());
        hotspots_[i]->fill = {0.05, 0.07, 0.12, 0.55};
    }
    focusFrame_ = game.engine.display().makeRect(0, 0, 10, 10, &view());
    focusFrame_->fill = {1, 1, 1, 0};
    focusFrame_->stroke = {1, 0.85, 0.2, 1};
    focusFrame_->strokeWidth = layout::kFocusFrameStroke;
    focusFrame_->alpha = 0;
    game.addScreenDump("settings", [this] { return dump(); });
}

void SettingsScreen::beforeShow() {
    beginVisit();
    fadeIn(game, kFadeMs);
    // Starts each visit without a focus, which also hides a frame left from the last one.
    setFocus(-1);
    TextOptions o;
    o.group = &view();
    o.align = TextAlign::Center;
    o.scale = kTitleScale;
    game.displayText("settings", title_, game.screen.centerX, game.screen.centerY - kTitleAboveCentre, o);
    showRows();
}

void SettingsScreen::afterShow() {
    onTap(back_, [this] { back(); });
    for (int i = 0; i < kRows; ++i)
        onTap(hotspots_[i], [this, i] {
            setFocus(i);
            step(i, +1);
        });
    // The back button is the place after the last row, and the keys run in a ring. Up from nothing
    // or from row 0 goes to the back button, Down from nothing or from the back button to row 0.
    onKey(plat::Key::Up, [this] { setFocus(focus_ <= 0 ? kRows : focus_ - 1); });
    onKey(plat::Key::Down, [this] { setFocus(focus_ < 0 || focus_ >= kRows ? 0 : focus_ + 1); });
    onKey(plat::Key::Left, [this] {
        if (focus_ >= 0 && focus_ < kRows) step(focus_, -1);
    });
    onKey(plat::Key::Right, [this] {
        if (focus_ >= 0 && focus_ < kRows) step(focus_, +1);
    });
    onKey(plat::Key::Return, [this] {
        if (focus_ >= 0 && focus_ < kRows)
            step(focus_, +1);
        else if (focus_ == kRows)
            back();
    });
}

void SettingsScreen::onBackKey() {
    if (visiting()) back();
}

void SettingsScreen::back() {
    press(back_, false);
    leaveTo("menu2");
}

// The direction matters only for camera and touch controls; the on/off rows flip either way.
// Starting from a copy of the current settings keeps the other fields unchanged.
void SettingsScreen::step(int row, int direction) {
    UserSettings next = UserSettings::of(game.config);
    switch (row) {
        case 0:
            next.musicEnabled = !next.musicEnabled;
            break;
        case 1:
            next.soundsEnabled = !next.soundsEnabled;
            break;
        case 2:
            next.fullscreen = !next.fullscreen;
            break;
        case 3:
            next.camera = stepped(kCameraModes, next.camera, direction);
            break;
        case 4:
            next.touchControls = stepped(kTouchControlModes, next.touchControls, direction);
            break;
        default:
            next.ghost = !next.ghost;
            break;
    }
    changeSettings(game, next);
    click(game);  // after the change: sounds just turned off stay silent
    // Draws from game.config and not from next, so the rows show what the config holds after the
    // change.
    showRows();
}

void SettingsScreen::showRows() {
    const Config& c = game.config;
    const std::string values[kRows] = {onOff(c.musicEnabled), onOff(c.soundsEnabled), onOff(c.fullscreen),
                                       undashed(c.camera),    c.touchControls,        onOff(c.ghost)};
    TextOptions o;
    o.group = &view();
    o.align = TextAlign::Center;
    o.scale = kRowScale;
    // The text takes its height from the tap box, so the two stay together when the row spacing
    // changes.
    for (int i = 0; i < kRows; ++i)
        game.displayText(std::string(kRowNames[i]) + ": " + values[i], lines_[i], game.screen.centerX,
                         hotspots_[i]->y(), o);
}

void SettingsScreen::setFocus(int row) {
    focus_ = row;
    // Values outside 0 to kRows give a null target, so no array is read out of range and the frame
    // is hidden.
    plat::Obj target = row >= 0 && row < kRows ? hotspots_[row] : row == kRows ? back_ : nullptr;
    frameFocus(*focusFrame_, target);
}

void SettingsScreen::removeTexts() {
    game.removeText(title_);
    for (auto& l : lines_) game.removeText(l);
}

void SettingsScreen::beforeHide() {
    endVisit();
    removeTexts();
}

void SettingsScreen::destroy() {
    endVisit();
    removeTexts();
    game.removeScreenDump("settings");
}

nlohmann::json SettingsScreen::dump() const {
    nlohmann::json rows = nlohmann::json::array();
    for (auto& l : lines_) rows.push_back(l.text());
    return {{"rows", rows}, {"focus", focus_}, {"leaving", leaving()}};
}

}  // namespace apex
