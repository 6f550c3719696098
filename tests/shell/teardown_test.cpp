// The game going before the engine: whatever the game, its screens and its
// online services left registered (handlers, timers, dialogs, dump sections,
// scenes, the outside services' callbacks) goes with them, so an engine
// driven afterwards touches nothing of theirs. Run under AddressSanitizer
// this also shows that nothing freed is reached.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/AllScreens.h"
#include "online/ServiceStartup.h"
#include "support/ParamNames.h"
#include "support/TestGame.h"
#include "tests/screens/menu_game.h"

namespace {

using nlohmann::json;
namespace at = menus_test::at;

const char* const kScreens[] = {"menu", "menu2", "tracks", "garage", "play"};

// A game with every screen and the online services, the way the program puts
// them together.
struct FullGame {
    testing_support::TestGame g;

    explicit FullGame(bool autopilot) : g(options(), apex::registerAllScreens, false) {
        g.game->options.autopilot = autopilot;
        apex::installOnlineServices(*g.game);
        g.game->start();
    }
    static plat::EngineOptions options() {
        plat::EngineOptions o = testing_support::TestGame::offlineOptions();
        o.settings["adsVungle"] = "true";
        return o;
    }
    apex::Game& game() { return *g.game; }
    plat::Engine& engine() { return *g.t.engine; }
    void run(const std::string& line) { g.t.run(line); }
    void wait(double ms) { g.t.wait(ms); }
    void tap(menus_test::Point p) { run("tap " + std::to_string(p.x) + " " + std::to_string(p.y)); }
    void toMainMenu() {
        run("ads ready admob");
        wait(600);
        tap(at::anywhere);
        wait(900);
        ASSERT_EQ(engine().scenes().currentName(), "menu2");
    }
};

struct Moment {
    const char* what;
    bool autopilot;
    std::function<void(FullGame&)> reach;
};

class GameGoesFirst : public ::testing::TestWithParam<Moment> {};

TEST_P(GameGoesFirst, AndTheEngineDrivenAfterwardsReachesNothingOfIt) {
    FullGame f(GetParam().autopilot);
    GetParam().reach(f);
    if (HasFatalFailure()) return;

    plat::Engine& e = f.engine();
    f.g.game.reset();  // its online services with it

    EXPECT_EQ(e.scenes().currentName(), "");
    for (const char* name : kScreens) EXPECT_FALSE(e.scenes().exists(name)) << name;
    EXPECT_EQ(e.timers().pending(), 0u);
    EXPECT_FALSE(e.alerts().isOpen());
    EXPECT_EQ(e.physics().bodyCount(), 0u);

    // Everything the engine can still be asked to do, and time for every
    // timer the game might have left.
    for (const char* line :
         {"key back down", "key back up", "key return down", "key left down", "tap 640 360", "touch began 900 600",
          "touch ended 900 600", "push ids player-1 token-1", "push notify hello {\"discount\":1}", "gamenet init",
          "gamenet player Alias id-1", "ads ready vungle", "ads ready admob", "frames 3"})
        f.run(line);
    f.run("shot " + f.g.t.dir.path() + "/after.png");
    f.wait(15000);
    EXPECT_FALSE(e.alerts().isOpen());
    e.scenes().change("menu");  // no longer there
    EXPECT_EQ(e.scenes().currentName(), "");

    // The dump keeps only the engine's own sections and defaults.
    json d = e.dump();
    EXPECT_TRUE(d["playerData"].is_null());
    EXPECT_TRUE(d["race"].is_null());
    EXPECT_TRUE(d["globals"].is_null());
    EXPECT_TRUE(d["texts"].is_null());
    EXPECT_FALSE(d.contains("online"));
    EXPECT_FALSE(d.contains("screens"));
}

// The moments the game goes at: what each leaves pending.
void titleScreen(FullGame&) {}  // the fallback start, push and adverts to come

void signingIn(FullGame& f) {
    f.run("push ids player-1 token-1");  // the backend client starts
    f.run("gamenet init");               // the sign-in waits for a player
}

void exitDialogOpen(FullGame& f) {
    f.toMainMenu();
    f.run("key back up");
    ASSERT_TRUE(f.engine().alerts().isOpen());
}

void trackScreenLeftByTheBackKey(FullGame& f) {
    f.toMainMenu();
    f.tap(at::race);
    f.wait(900);
    ASSERT_EQ(f.engine().scenes().currentName(), "tracks");
    f.run("key back up");  // the fade, then the timer back to the main menu
}

void rewardedVideoAskedFor(FullGame& f) {
    f.toMainMenu();
    f.game().adverts.setRewardedVideoAvailable(true);
    f.game().playerData.coins = 0;
    f.tap(at::garage);
    f.wait(1500);
    f.tap(at::right);
    f.wait(300);
    f.tap(at::buy);
    f.wait(220);
    f.engine().ads().takeCalls();
    f.run("alert 2");  // "free coins": paid by a timer
    ASSERT_EQ(f.engine().ads().takeCalls().back()["kind"], "incentivized");
}

void racePaused(FullGame& f) {
    f.engine().scenes().change("play");
    f.wait(3000);
    ASSERT_EQ(f.engine().dump()["globals"]["gameState"], "playing");
    f.run("key back up");
    ASSERT_TRUE(f.engine().alerts().isOpen());
}

void autopilotRacing(FullGame& f) {
    f.wait(5000);
    ASSERT_EQ(f.engine().scenes().currentName(), "play");
}

INSTANTIATE_TEST_SUITE_P(Moments, GameGoesFirst,
                         ::testing::Values(Moment{"title screen, start-up just done", false, titleScreen},
                                           Moment{"backend client started, sign-in pending", false, signingIn},
                                           Moment{"main menu, the exit dialog open", false, exitDialogOpen},
                                           Moment{"track screen left by the back key, during the fade", false,
                                                  trackScreenLeftByTheBackKey},
                                           Moment{"garage, the rewarded video asked for and its coins to come", false,
                                                  rewardedVideoAskedFor},
                                           Moment{"race paused, its dialog open", false, racePaused},
                                           Moment{"autopilot run, in its first race", true, autopilotRacing}),
                         testing_support::byWhat);

}  // namespace
