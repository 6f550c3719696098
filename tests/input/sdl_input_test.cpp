// SDL's input as the window and the browser both hand it to the game
// (SdlInput): positions through the letterbox of the output, a finger or the
// mouse as one touch each (never both for one press), a short press as a
// tap, and keys by the game's names.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/SdlInput.h"
#include "support/TestEngine.h"

namespace {

using plat::TouchPhase;

struct Seen {
    std::string what;  // "began", "moved", "ended", "tap", "hover" or "key NAME PHASE"
    double x = 0, y = 0;
    int id = 0;
};

class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video driver: " << SDL_GetError();
        // A 4:3 output for the 16:9 start: 0.75 pixel per content unit, bands
        // of 90 pixels above and below.
        window_ = SDL_CreateWindow("input", 0, 0, 960, 720, SDL_WINDOW_HIDDEN);
        renderer_ = window_ ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE) : nullptr;
        if (!renderer_) GTEST_SKIP() << "no renderer: " << SDL_GetError();
        input_ = std::make_unique<plat::SdlInput>(window_, renderer_, *t_);
        t_->enableMultitouch(true);  // every finger counts, as in a race
        target_ = t_->display().makeRect(200, 300, 100, 100);
        target_->addTouchListener([this](const plat::TouchEvent& e) {
            seen_.push_back({plat::touchPhaseName(e.phase), e.x, e.y, e.id});
            return true;
        });
        target_->addTapListener([this](const plat::TapEvent& e) {
            seen_.push_back({"tap", e.x, e.y, 0});
            return true;
        });
        t_->addPointerMoveListener([this](const plat::PointerMoveEvent& e) {
            seen_.push_back({"hover", e.x, e.y, 0});
        });
        t_->addKeyListener([this](const plat::KeyEvent& e) {
            seen_.push_back({"key " + e.name() + " " + plat::keyPhaseName(e.phase)});
            return false;
        });
    }

    void TearDown() override {
        input_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // (200, 300) in content units is (150, 315) in the output's pixels.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float px, float py) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = px / 960;
        e.tfinger.y = py / 720;
        return e;
    }
    static SDL_Event mouse(Uint32 type, Uint32 which, int px, int py, Uint32 buttons = SDL_BUTTON_LMASK) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = px;
            e.motion.y = py;
            e.motion.state = buttons;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = px;
            e.button.y = py;
        }
        return e;
    }
    static SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        e.key.repeat = repeat;
        return e;
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& s : seen_) out.push_back(s.what);
        return out;
    }

    testing_support::TestEngine t_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<plat::SdlInput> input_;
    plat::Obj target_;
    std::vector<Seen> seen_;
};

TEST_F(SdlInputTest, PressesLandThroughTheLetterboxAsOneTouchAndATap) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        int id;  // the touch's id in the game
    } cases[] = {
        {"a finger",
         {finger(SDL_FINGERDOWN, 7, 150, 315), finger(SDL_FINGERMOTION, 7, 153, 318),
          finger(SDL_FINGERUP, 7, 153, 318)},
         107},
        // SDL also reports a finger as a mouse of its own: that copy counts for nothing.
        {"a finger and its mouse copy",
         {finger(SDL_FINGERDOWN, 3, 150, 315), mouse(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 150, 315),
          finger(SDL_FINGERMOTION, 3, 153, 318), mouse(SDL_MOUSEMOTION, SDL_TOUCH_MOUSEID, 153, 318),
          mouse(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, 153, 318), finger(SDL_FINGERUP, 3, 153, 318)},
         103},
        {"the mouse",
         {mouse(SDL_MOUSEBUTTONDOWN, 0, 150, 315), mouse(SDL_MOUSEMOTION, 0, 153, 318),
          mouse(SDL_MOUSEBUTTONUP, 0, 153, 318)},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seen_.clear();
        for (const auto& e : c.events) input_->handle(e, 1000);
        ASSERT_EQ(names(), (std::vector<std::string>{"began", "moved", "ended", "tap"}));
        EXPECT_NEAR(seen_[0].x, 200, 0.01);
        EXPECT_NEAR(seen_[0].y, 300, 0.01);
        EXPECT_NEAR(seen_[1].x, 204, 0.01);
        EXPECT_NEAR(seen_[1].y, 304, 0.01);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(seen_[i].id, c.id);
    }
}

TEST_F(SdlInputTest, ALongOrMovedPressIsNoTap) {
    struct Case {
        const char* what;
        double upAt;  // ms after the press
        float upX;    // output pixels
    } cases[] = {{"held too long", 600, 150}, {"moved too far", 100, 150 + 0.75f * 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seen_.clear();
        input_->handle(finger(SDL_FINGERDOWN, 1, 150, 315), 1000);
        input_->handle(finger(SDL_FINGERUP, 1, c.upX, 315), 1000 + c.upAt);
        EXPECT_EQ(names(), (std::vector<std::string>{"began", "ended"}));
    }
}

// The mouse moving with no button held is no touch, but the game hears it
// (where it is, through the letterbox); a finger's mouse copy is not heard,
// nor is a move while a dialog is open.
TEST_F(SdlInputTest, TheMouseMovingWithNoButtonHeldIsAHoverNotATouch) {
    input_->handle(mouse(SDL_MOUSEMOTION, 0, 150, 315, 0), 1000);
    input_->handle(mouse(SDL_MOUSEMOTION, 0, 150, 315, SDL_BUTTON_RMASK), 1000);
    input_->handle(mouse(SDL_MOUSEMOTION, SDL_TOUCH_MOUSEID, 150, 315, 0), 1000);
    ASSERT_EQ(names(), (std::vector<std::string>{"hover", "hover"}));
    EXPECT_NEAR(seen_[0].x, 200, 0.01);
    EXPECT_NEAR(seen_[0].y, 300, 0.01);
    // Dragging with the button down moves the mouse's touch instead.
    seen_.clear();
    input_->handle(mouse(SDL_MOUSEBUTTONDOWN, 0, 150, 315), 1000);
    input_->handle(mouse(SDL_MOUSEMOTION, 0, 160, 315), 1100);
    input_->handle(mouse(SDL_MOUSEBUTTONUP, 0, 160, 315), 1700);
    EXPECT_EQ(names(), (std::vector<std::string>{"began", "moved", "ended"}));
    seen_.clear();
    t_->alerts().show("PAUSE", "", {"OK"}, [](int) {});
    input_->handle(mouse(SDL_MOUSEMOTION, 0, 150, 315, 0), 2000);
    EXPECT_TRUE(seen_.empty());
}

TEST_F(SdlInputTest, KeysGoByTheGamesNames) {
    for (SDL_Keycode sym : {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_KP_ENTER, SDLK_LEFT, SDLK_a}) {
        input_->handle(key(SDL_KEYDOWN, sym), 0);
        input_->handle(key(SDL_KEYDOWN, sym, true), 0);  // held: no second press
        input_->handle(key(SDL_KEYUP, sym), 0);
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"key back down", "key back up", "key back down", "key back up",
                                                 "key return down", "key return up", "key left down", "key left up",
                                                 "key a down", "key a up"}));
}

}  // namespace
