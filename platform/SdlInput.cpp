/*
 * Turns SDL events into the engine's touches, taps, pointer moves and named keys. Positions are
 * mapped from window or finger coordinates to content units, and keyboard and gamepad controls are
 * merged into keys that count their holders. While an alert is open it takes presses and keys
 * itself; what began in the game before then has its release kept back. The caller feeds events to
 * handle and has to call deliverHeldBack as well, since handle does not send those kept releases.
 */
#include "platform/SdlInput.h"

#include <SDL.h>

#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/AlertView.h"
#include "platform/Engine.h"

namespace plat {

namespace {
constexpr double kTapMs = 500;       // a press shorter than this ...
constexpr double kTapDistance = 20;  // ... that moved less than this (content units) is a tap
// Finger ids start here, clear of id 1, which the mouse's touch uses.
constexpr int kFingerIdBase = 100;

// Gamepad sticks and triggers: press beyond the first value, release below the second.
constexpr int kStickPress = 16000, kStickRelease = 10000;
constexpr int kTriggerPress = 12000, kTriggerRelease = 6000;

// What the translation works on: the window, its renderer and the gamepads
// it has opened.
struct InputTarget {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::map<SDL_JoystickID, SDL_GameController*> pads;

    // Closes the gamepads still connected at the end; unplugged ones have already left the map.
    ~InputTarget() {
        for (auto& [id, pad] : pads)
            if (pad) SDL_GameControllerClose(pad);
    }
};
}  // namespace

namespace {

// Input from the window to the engine, with the overlays (alerts, a shown
// advert) taking it first.
class InputRouter {
public:
    InputRouter(InputTarget& w, Engine& e) : win_(w), engine_(e) {}

    void handle(const SDL_Event& ev, double now) {
        now_ = now;
        switch (ev.type) {
            case SDL_MOUSEBUTTONDOWN:
                // SDL also makes mouse events out of touches. They are skipped here, or one finger
                // would press twice, once as itself and once as the mouse.
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                pointerDown(1, mouseToContent(ev.button.x, ev.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                // Dragging with the button down moves the mouse's touch; with
                // none held the mouse only hovers, which the game may hear too.
                if (ev.motion.state & SDL_BUTTON_LMASK)
                    pointerMoved(1, mouseToContent(ev.motion.x, ev.motion.y));
                else
                    hover(mouseToContent(ev.motion.x, ev.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                pointerUp(1, mouseToContent(ev.button.x, ev.button.y));
                break;
            case SDL_FINGERDOWN:
                pointerDown(fingerId(ev.tfinger.fingerId), fingerToContent(ev.tfinger.x, ev.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                pointerMoved(fingerId(ev.tfinger.fingerId), fingerToContent(ev.tfinger.x, ev.tfinger.y));
                break;
            case SDL_FINGERUP:
                pointerUp(fingerId(ev.tfinger.fingerId), fingerToContent(ev.tfinger.x, ev.tfinger.y));
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                keyboard(ev.key);
                break;
            case SDL_CONTROLLERDEVICEADDED: {
                SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which);
                // The added event carries a device index, but the later removed, button and axis
                // events carry the instance id, so the pad is stored under the latter.
                if (pad) win_.pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
                break;
            }
            case SDL_CONTROLLERDEVICEREMOVED: {
                auto it = win_.pads.find(ev.cdevice.which);
                if (it != win_.pads.end()) {
                    SDL_GameControllerClose(it->second);
                    win_.pads.erase(it);
                }
                // A pad pulled out with a button down sends no release we could count on, so its
                // keys are let go here. A key that the keyboard also holds stays down.
                releaseSourcesOf(ev.cdevice.which);
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                padButton(ev.cbutton);
                break;
            case SDL_CONTROLLERAXISMOTION:
                padAxis(ev.caxis);
                break;
            default:
                break;
        }
    }

    // Releases that happened while an overlay held the input reach the game
    // once it is gone, so no key or touch stays held.
    void deliverHeldBack() {
        if (overlayOpen() || held_.empty()) return;
        // The list is taken out first, because the handlers called below may lead to new entries.
        // Once started, the whole batch is delivered, even if one of these releases opens another
        // alert.
        auto held = std::move(held_);
        held_.clear();
        for (auto& h : held) {
            if (h.key.empty()) {
                TouchEvent e;
                e.phase = TouchPhase::Ended;
                e.id = h.touch;
                e.x = h.x;
                e.y = h.y;
                engine_.injectTouch(e);
            } else {
                engine_.injectKey(keyEvent(h.key, KeyPhase::Up));
            }
        }
    }

private:
    struct Point {
        double x = 0, y = 0;
    };
    // What is remembered of a finger or the mouse button from down to up. Where the press began
    // decides who gets its end, whatever has opened or closed since.
    struct Press {
        Point start;
        double time = 0;
        bool toEngine = false;  // began in the game (else on an overlay)
        int alertButton = 0;    // the alert button it began on
    };
    struct HeldBack {
        std::string key;  // a key's release, or (empty) a touch's end
        int touch = 0;
        double x = 0, y = 0;
    };

    bool overlayOpen() { return engine_.alerts().isOpen(); }

    ContentView view() {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(win_.renderer, &ow, &oh);
        return ContentView::fit(engine_.display(), ow, oh);
    }

    Point mouseToContent(int x, int y) {
        // Mouse positions are in window points; the output may have more pixels.
        int ww = 1, wh = 1;
        SDL_GetWindowSize(win_.window, &ww, &wh);
        ContentView v = view();
        // In a window 800 points wide with an output of 1600 pixels, x 100 becomes pixel 200. A
        // window size of zero leaves the position unscaled, which avoids dividing by it.
        double px = ww > 0 ? x * double(v.outW) / ww : x, py = wh > 0 ? y * double(v.outH) / wh : y;
        return {v.contentX(px), v.contentY(py)};
    }

    Point fingerToContent(float x, float y) {
        ContentView v = view();
        // SDL gives finger positions as fractions of the window, 0 to 1, so the output size alone
        // turns them into pixels.
        return {v.contentX(x * v.outW), v.contentY(y * v.outH)};
    }

    static int fingerId(SDL_FingerID id) { return kFingerIdBase + static_cast<int>(id); }

    void pointerDown(int id, Point p) {
        Press pr;
        pr.start = p;
        pr.time = now_;
        if (Alert* a = engine_.alerts().top()) {
            pr.alertButton = alertButtonAt(engine_.display(), *a, p.x, p.y);
            // Alert buttons count from 1, with 0 for none, while focused counts from 0: pressing
            // button 2 sets focused to 1.
            if (pr.alertButton > 0) a->focused = pr.alertButton - 1;
        } else {
            pr.toEngine = true;
            engine_.injectTouch(touch(TouchPhase::Began, id, p));
        }
        // Presses on an alert are stored too, so that their release is not taken for the game's,
        // even if the alert has closed by then.
        presses_[id] = pr;
    }

    void pointerMoved(int id, Point p) {
        auto it = presses_.find(id);
        // Moves without a known press, or of one that began on an alert, are dropped. A drag
        // interrupted by an alert stays in presses_, so its end can still be kept back.
        if (it == presses_.end() || !it->second.toEngine || overlayOpen()) return;
        engine_.injectTouch(touch(TouchPhase::Moved, id, p));
    }

    void hover(Point p) {
        if (overlayOpen()) return;
        engine_.injectPointerMove(p.x, p.y);
    }

    void pointerUp(int id, Point p) {
        auto it = presses_.find(id);
        if (it == presses_.end()) return;
        Press pr = it->second;
        // Copied and forgotten before any handler runs, so the press is over whichever way this
        // function returns.
        presses_.erase(it);
        if (pr.toEngine) {
            if (overlayOpen()) {
                held_.push_back(HeldBack{"", id, p.x, p.y});
                return;
            }
            engine_.injectTouch(touch(TouchPhase::Ended, id, p));
            // A tap comes in addition to the touch's end and after it. Both limits are inclusive:
            // 500 ms and 20 units still count. The overlay is asked about again because the end
            // just sent may have opened an alert, which the tap must not reach past.
            if (now_ - pr.time <= kTapMs && std::hypot(p.x - pr.start.x, p.y - pr.start.y) <= kTapDistance &&
                !overlayOpen())
                engine_.injectTap(p.x, p.y);
            return;
        }
        if (Alert* a = engine_.alerts().top()) {
            int b = alertButtonAt(engine_.display(), *a, p.x, p.y);
            // The press has to end on the button it began on, so sliding off cancels it. The test
            // for b > 0 keeps a press and release beside the buttons, 0 and 0, from counting as a
            // match.
            if (b > 0 && b == pr.alertButton) engine_.alerts().answer(b);
        }
    }

    static TouchEvent touch(TouchPhase phase, int id, Point p) {
        TouchEvent e;
        e.phase = phase;
        e.id = id;
        e.x = p.x;
        e.y = p.y;
        return e;
    }

    // ---- Keys: the keyboard and the gamepads press named keys; a key is
    // down while any of its sources holds it.

    using Source = std::pair<long, int>;  // (device, control); the keyboard is device -1

    void keyboard(const SDL_KeyboardEvent& k) {
        // The system's auto-repeat is ignored; a held key gives one down and one up.
        if (k.repeat) return;
        SDL_Keycode sym = k.keysym.sym;
        if (sym == SDLK_F11) {
            // F11 switches full screen on its press and is kept from the game and the alerts,
            // release included.
            if (k.type == SDL_KEYDOWN) engine_.setFullscreen(!engine_.fullscreen());
            return;
        }
        std::string name;
        if (sym == SDLK_ESCAPE || sym == SDLK_BACKSPACE || sym == SDLK_AC_BACK)
            name = keyName(Key::Back);
        else if (sym == SDLK_KP_ENTER || sym == SDLK_RETURN2)
            name = keyName(Key::Return);
        else {
            // SDL's names are used in lower case, so "Space" becomes "space". A key SDL has no
            // name for is dropped below.
            name = SDL_GetKeyName(sym);
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (name.empty()) return;
        // The source is the physical key. Its release finds the name stored at the press, so the
        // two match even if the keycode has changed in between.
        Source src{-1, static_cast<int>(k.keysym.scancode)};
        if (k.type == SDL_KEYDOWN)
            press(src, name);
        else
            release(src);
    }

    void padButton(const SDL_ControllerButtonEvent& b) {
        Key key;
        switch (b.button) {
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                key = Key::Left;
                break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                key = Key::Right;
                break;
            case SDL_CONTROLLER_BUTTON_DPAD_UP:
                key = Key::Up;
                break;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                key = Key::Down;
                break;
            case SDL_CONTROLLER_BUTTON_A:
                key = Key::Return;
                break;
            case SDL_CONTROLLER_BUTTON_Y:  // the R key: in a race, back to the track
                key = Key::R;
                break;
            case SDL_CONTROLLER_BUTTON_B:
            case SDL_CONTROLLER_BUTTON_BACK:
                key = Key::Back;
                break;
            default:
                return;
        }
        // Buttons are numbered from 100 to stay apart from the axis controls 1 to 6 of the same
        // pad; button A, 0 in SDL, becomes 100.
        Source src{b.which, 100 + b.button};
        if (b.state == SDL_PRESSED)
            press(src, keyName(key));
        else
            release(src);
    }

    void padAxis(const SDL_ControllerAxisEvent& a) {
        int v = a.value;
        // Between the two thresholds neither flag is set and the key stays as it was, so a
        // trembling stick does not make it flicker. A stick value of 16500 presses, 12000 changes
        // nothing and 9999 releases.
        auto level = [&](int control, bool pressed, bool released, Key key) {
            Source src{a.which, control};
            if (pressed)
                press(src, keyName(key));
            else if (released)
                release(src);
        };
        switch (a.axis) {
            case SDL_CONTROLLER_AXIS_LEFTX:
                // Each direction is a control of its own. A jump from -20000 to 20000 in one event
                // releases Left here and presses Right on the next line.
                level(1, v<-kStickPress, v> - kStickRelease, Key::Left);
                level(2, v > kStickPress, v < kStickRelease, Key::Right);
                break;
            case SDL_CONTROLLER_AXIS_LEFTY:
                level(3, v<-kStickPress, v> - kStickRelease, Key::Up);
                level(4, v > kStickPress, v < kStickRelease, Key::Down);
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                level(5, v > kTriggerPress, v < kTriggerRelease, Key::Up);
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                level(6, v > kTriggerPress, v < kTriggerRelease, Key::Down);
                break;
            default:
                break;
        }
    }

    void press(Source src, const std::string& name) {
        // An axis reports again and again while it is pushed; only its first report past the
        // threshold counts, or heldCount_ would never come back to zero.
        if (sources_.count(src)) return;
        sources_[src] = name;
        // With the keyboard's and a pad's "up" both down the count is 2, and only the first of
        // them sends a key down.
        if (heldCount_[name]++ == 0) keyDown(name);
    }

    void release(Source src) {
        auto it = sources_.find(src);
        if (it == sources_.end()) return;
        // The name is copied because erasing the entry destroys it.
        std::string name = it->second;
        sources_.erase(it);
        if (--heldCount_[name] == 0) {
            heldCount_.erase(name);
            keyUp(name);
        }
    }

    void releaseSourcesOf(long device) {
        // Gathered first, as release erases from the map being searched.
        std::vector<Source> gone;
        for (auto& [src, name] : sources_)
            if (src.first == device) gone.push_back(src);
        for (auto& s : gone) release(s);
    }

    // Keys are told apart by their names here, so that the keyboard's and a
    // gamepad's "up" are one key held twice.
    void keyDown(const std::string& name) {
        const KeyEvent e = keyEvent(name, KeyPhase::Down);
        if (Alert* a = engine_.alerts().top()) {
            // Noted before the alert reacts: if this key closes the alert, its release must not
            // reach the game, which never saw the press.
            overlayKeys_.insert(name);
            // Arrows stop at the first and last button while tab wraps round: with 3 buttons and
            // focus on 2 it goes to (2 + 1) % 3 = 0. Return and space answer with the focused
            // button counted from 1; the back key, or an alert without buttons, answers 0.
            int n = static_cast<int>(a->buttons.size());
            if ((e.key == Key::Left || e.key == Key::Up) && a->focused > 0)
                --a->focused;
            else if ((e.key == Key::Right || e.key == Key::Down) && a->focused < n - 1)
                ++a->focused;
            else if (e.key == Key::Other && e.otherName == "tab" && n > 0)
                a->focused = (a->focused + 1) % n;
            else if (e.key == Key::Return || e.key == Key::Space)
                engine_.alerts().answer(n == 0 ? 0 : a->focused + 1);
            else if (e.key == Key::Back)
                engine_.alerts().answer(0);
            return;
        }
        engineKeys_.insert(name);
        engine_.injectKey(e);
    }

    void keyUp(const std::string& name) {
        if (overlayKeys_.erase(name)) return;  // its press went to an overlay
        if (!engineKeys_.erase(name)) return;
        if (overlayOpen()) {
            // The game saw this press, so it is owed the release; deliverHeldBack sends it once no
            // alert is open.
            held_.push_back(HeldBack{name, 0, 0, 0});
            return;
        }
        engine_.injectKey(keyEvent(name, KeyPhase::Up));
    }

    InputTarget& win_;
    Engine& engine_;
    double now_ = 0;
    // Presses under way, by touch id.
    std::map<int, Press> presses_;
    std::map<Source, std::string> sources_;
    // How many sources hold each key; a key at zero has no entry.
    std::map<std::string, int> heldCount_;
    // Keys now down, by who received the press: an alert or the game.
    std::set<std::string> overlayKeys_, engineKeys_;
    std::vector<HeldBack> held_;
};

}  // namespace

struct SdlInput::Impl {
    // Declared before the router, which keeps a reference to it: built first and destroyed last.
    InputTarget target;
    InputRouter router;
    Impl(SDL_Window* window, SDL_Renderer* renderer, Engine& engine)
        : target{window, renderer, {}}, router(target, engine) {}
};

SdlInput::SdlInput(SDL_Window* window, SDL_Renderer* renderer, Engine& engine)
    : impl_(std::make_unique<Impl>(window, renderer, engine)) {}

// Defined here, where Impl is a complete type, as unique_ptr needs in order to delete it.
SdlInput::~SdlInput() = default;

void SdlInput::handle(const SDL_Event& event, double now) { impl_->router.handle(event, now); }

void SdlInput::deliverHeldBack() { impl_->router.deliverHeldBack(); }

}  // namespace plat
