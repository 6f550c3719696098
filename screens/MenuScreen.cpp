/*
 * Ties handlers, timers and delayed actions to a visit, so that a menu screen can be left at any
 * moment. The on... methods and after() record what they attach, and endVisit() takes it all back.
 * The token visit_ covers what cannot be detached: wrapped callbacks hold it weakly and do nothing
 * once it is gone. leaving_ closes the controls while the fade of leaveTo() still runs.
 */
#include "screens/MenuScreen.h"

#include "screens/Layout.h"
#include "shell/Feedback.h"
#include "shell/Game.h"

namespace apex {

MenuScreen::MenuScreen(Game& g, std::string name) : game(g), screenName(std::move(name)) {}

// The game removes its screens before it goes, each through destroy(), where a
// screen lets go of what it registered.
MenuScreen::~MenuScreen() = default;

plat::Obj MenuScreen::picture(const std::string& path, double x, double y, double fallbackW, double fallbackH) {
    plat::Obj o = game.engine.display().makeImage(path, x, y, &view());
    if (o) return o;
    game.log(screenName + ": " + path + " is missing; showing a plain box in its place");
    o = game.engine.display().makeRect(x, y, fallbackW, fallbackH, &view());
    o->fill = {0.35, 0.35, 0.38, 1};
    o->name = path;
    return o;
}

plat::Obj MenuScreen::picture(const std::string& path, layout::Offset at, layout::Size fallback) {
    return picture(path, xAt(at), yAt(at), fallback.width, fallback.height);
}

double MenuScreen::xAt(layout::Offset at) const { return game.screen.centerX + at.dx; }
double MenuScreen::yAt(layout::Offset at) const { return game.screen.centerY + at.dy; }

plat::Obj MenuScreen::blackBackground() {
    const auto& s = game.screen;
    plat::Obj o = game.engine.display().makeRect(s.centerX, s.centerY, s.screenWidth, s.screenHeight, &view());
    o->fill = {0, 0, 0, 1};
    return o;
}

void MenuScreen::beginVisit() {
    endVisit();
    visit_ = std::make_shared<int>(0);
    // endVisit leaves this flag as it is; if it stayed true after a leaveTo, the next visit would
    // ignore its taps and keys.
    leaving_ = false;
}

// Can run twice in a row, from beforeHide and then destroy: the lists are emptied, so the second
// run finds nothing to detach. Tap targets are held weakly and may be gone already.
void MenuScreen::endVisit() {
    for (auto& [weak, id] : objectListeners_)
        if (auto o = weak.lock()) o->removeListener(id);
    objectListeners_.clear();
    for (auto id : engineListeners_) game.engine.removeListener(id);
    engineListeners_.clear();
    for (auto id : timers_) game.engine.timers().cancel(id);
    timers_.clear();
    keys_.clear();
    keyListenerAttached_ = false;
    visit_.reset();
}

// A null target is skipped. While the screen is leaving, the tap is still consumed but the action
// does not run.
void MenuScreen::onTap(const plat::Obj& target, std::function<void()> fn) {
    if (!target) return;
    auto id = target->addTapListener([this, fn = std::move(fn)](const plat::TapEvent&) {
        if (!leaving_) fn();
        return true;
    });
    objectListeners_.emplace_back(target, id);
}

void MenuScreen::onAnyTap(std::function<void()> fn) {
    engineListeners_.push_back(game.engine.addScreenTapListener([this, fn = std::move(fn)](const plat::TapEvent&) {
        if (!leaving_) fn();
        return true;
    }));
}

void MenuScreen::onFrame(std::function<void(double)> fn) {
    engineListeners_.push_back(
        game.engine.addFrameListener([fn = std::move(fn)](const plat::FrameEvent& e) { fn(e.time); }));
}

void MenuScreen::onKey(plat::Key key, std::function<void()> fn) {
    keys_[key] = std::move(fn);
    attachKeys();
}

void MenuScreen::attachKeys() {
    if (keyListenerAttached_) return;
    keyListenerAttached_ = true;
    engineListeners_.push_back(game.engine.addKeyListener([this](const plat::KeyEvent& e) {
        // The back key goes to the screen through onBackKey.
        if (e.key == plat::Key::Back || e.phase != plat::KeyPhase::Down || leaving_) return false;
        auto it = keys_.find(e.key);
        if (it == keys_.end()) return false;
        auto fn = it->second;  // the action may change the key table
        fn();
        return true;
    }));
}

// The token is captured weakly, since a shared copy would keep it alive past endVisit and the
// check would pass for good. A callback from one visit also stays dead in the next, because
// beginVisit makes a new token. An empty fn is allowed, which press relies on.
std::function<void()> MenuScreen::duringVisit(std::function<void()> fn) {
    std::weak_ptr<int> visit = visit_;
    return [visit, fn = std::move(fn)] {
        if (!visit.expired() && fn) fn();
    };
}

void MenuScreen::after(double ms, std::function<void()> fn) {
    timers_.push_back(game.engine.timers().after(ms, duringVisit(std::move(fn))));
}

void MenuScreen::press(const plat::Obj& button, bool withClick, std::function<void()> done) {
    if (withClick) click(game);
    pressAnimation(game, button, duringVisit(std::move(done)));
}

void MenuScreen::backToMainMenu() {
    fadeOut(game, kFadeMs);
    Game& g = game;
    std::string screen = screenName;
    // This timer is not in timers_, so endVisit does not cancel it. It therefore captures the game
    // and a copy of the name instead of this, and compares the current scene before changing it.
    game.registrations.timer(game.engine.timers().after(kFadeMs, [&g, screen] {
        if (g.engine.scenes().currentName() == screen) g.engine.scenes().change("menu2");
    }));
}

void MenuScreen::leaveTo(const std::string& scene) {
    if (leaving_) return;
    leaving_ = true;
    fadeOut(game, kFadeMs, duringVisit([this, scene] { game.engine.scenes().change(scene); }));
}

void MenuScreen::frameFocus(plat::DisplayObject& frame, const plat::Obj& target) {
    if (!target) {
        frame.alpha = 0;
        return;
    }
    frame.setPosition(target->x(), target->y());
    // The padding is added to the whole width, so half of it shows on each side of the target.
    frame.width = target->width + layout::kFocusFramePadding;
    frame.height = target->height + layout::kFocusFramePadding;
    frame.alpha = 1;
    frame.raise();
}

}  // namespace apex
