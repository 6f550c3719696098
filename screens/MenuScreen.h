// What the menu screens share: building their pictures, the handlers of one
// visit (attached once the screen is shown, detached before it hides),
// deferred actions that die with the visit, button feedback, the leaving fade
// and the keyboard.
//
// A visit runs from beginVisit() (before the screen shows) to endVisit() (before it hides).
// Everything a visit starts late - a timer, the end of a press animation, the
// end of a fade - checks that the visit still lasts before it acts, so a
// stale callback never touches a screen that has been left or destroyed.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Scenes.h"
#include "screens/Layout.h"

namespace apex {

class Game;

class MenuScreen : public plat::Scene {
public:
    MenuScreen(Game& game, std::string name);
    ~MenuScreen() override;

protected:
    Game& game;
    const std::string screenName;

    // A picture in the screen's view. A missing file gives a grey stand-in box
    // of the fallback size (with a console line), so the screen still works.
    plat::Obj picture(const std::string& path, double x, double y, double fallbackW = layout::kPictureFallback.width,
                      double fallbackH = layout::kPictureFallback.height);
    // The same, at an offset from the screen's centre.
    plat::Obj picture(const std::string& path, layout::Offset at, layout::Size fallback);
    // The screen's centre moved by `at`.
    double xAt(layout::Offset at) const;
    double yAt(layout::Offset at) const;
    // The black rectangle behind everything: screenWidth × screenHeight at the centre.
    plat::Obj blackBackground();

    void beginVisit();
    void endVisit();
    bool visiting() const { return visit_ != nullptr; }

    // Handlers of this visit; endVisit() detaches them all.
    void onTap(const plat::Obj& target, std::function<void()> fn);  // consumes the tap
    void onAnyTap(std::function<void()> fn);                        // taps no object took
    void onFrame(std::function<void(double now)> fn);
    // A key pressed (going down): left, right, up, down, return.
    void onKey(plat::Key key, std::function<void()> fn);

    // `fn` wrapped so that it runs only while this visit lasts.
    std::function<void()> duringVisit(std::function<void()> fn);
    void after(double ms, std::function<void()> fn);

    // Button feedback: the click (when `withClick`), the press animation,
    // and `done` when the animation ends, 200 ms later.
    void press(const plat::Obj& button, bool withClick, std::function<void()> done = {});
    // Tweens `fader` to black over 400 ms, then goes to `scene`. Once a leave
    // has begun the screen's controls take no more taps or keys.
    void leaveTo(const std::string& scene);
    bool leaving() const { return leaving_; }
    // The back key of the screens below the main menu: after the 400 ms fade,
    // back to it, with no click and no press animation. A screen left
    // meanwhile (its own go button was faster) is not sent back.
    void backToMainMenu();

    // Shown means alpha above 0: hidden objects take no taps, and no keys.
    static bool shown(const plat::Obj& o) { return o && o->alpha > 0 && o->visible && !o->isRemoved(); }
    // The keyboard's focus frame round `target`, on top; hidden without one.
    static void frameFocus(plat::DisplayObject& frame, const plat::Obj& target);
    static void setShown(const plat::Obj& o, bool on) {
        if (o) o->alpha = on ? 1 : 0;
    }

private:
    void attachKeys();  // the one key listener of the visit
    std::shared_ptr<int> visit_;
    bool leaving_ = false;
    std::vector<std::pair<std::weak_ptr<plat::DisplayObject>, plat::ListenerId>> objectListeners_;
    std::vector<plat::ListenerId> engineListeners_;
    std::vector<plat::TimerId> timers_;
    std::map<plat::Key, std::function<void()>> keys_;
    bool keyListenerAttached_ = false;
};

}  // namespace apex
