// The title screen: the wait for the first interstitial, the poll, the tap
// that moves on, its own back key and the fader it leaves behind.
#include "menu_game.h"

using namespace menus_test;

TEST(TitleScreen, WritesTheBottomLineFiftyMillisecondsAfterEntry) {
    Menus m;
    ASSERT_EQ(m.scene(), "menu");
    m.frames(2);  // 33 ms
    EXPECT_TRUE(m.texts().empty());
    m.frames(2);  // 67 ms
    EXPECT_EQ(m.texts(), std::vector<std::string>{"loading, please wait"});
    // Centred at the bottom, on the top level of the display.
    json line = m.game().text.dump()[0];
    EXPECT_EQ(line["x"], at::kCentreX);
    EXPECT_EQ(line["y"], at::kBottom - apex::layout::kTitleLineFromBottom);
    EXPECT_EQ(line["align"], "center");
    EXPECT_EQ(line["scale"], apex::layout::kTitleLineScale);
}

TEST(TitleScreen, IgnoresTapsWhileLoadingThenMovesOnWithTheInterstitial) {
    Menus m;
    m.wait(200);
    m.adsCalls();
    for (int i = 0; i < 5; ++i) {
        m.tap(at::anywhere);
        m.key("return");
        m.wait(100);
    }
    EXPECT_EQ(m.scene(), "menu");
    EXPECT_EQ(m.screen("menu")["state"], "waiting");
    EXPECT_EQ(Menus::countCalls(m.adsCalls(), "show"), 0);
    EXPECT_EQ(m.game().fader->alpha, 0);

    m.run("ads ready admob");
    m.wait(600);
    EXPECT_EQ(m.texts(), std::vector<std::string>{"tap to play!"});
    m.adsCalls();
    m.tap(at::anywhere);
    json calls = m.adsCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (json{{"call", "setCurrentProvider"}, {"provider", "admob"}}));
    EXPECT_EQ(calls[1]["call"], "show");
    EXPECT_EQ(calls[1]["kind"], "interstitial");
    // No click, no new interstitial request; the menu comes when the fade ends.
    EXPECT_FALSE(m.clickHeard());
    m.wait(380);
    EXPECT_EQ(m.scene(), "menu");
    EXPECT_NEAR(m.game().fader->alpha, 0.95, 0.05);
    m.wait(40);
    EXPECT_EQ(m.scene(), "menu2");
    EXPECT_EQ(Menus::countCalls(m.adsCalls(), "load"), 0);
}

TEST(TitleScreen, AsksWhetherTheInterstitialIsLoadedOnTheFirstFrameThenAtMostEvery500ms) {
    Menus m;
    std::vector<double> polls;
    for (int f = 0; f < 240; ++f) {  // 4 s
        m.frames(1);
        for (auto& c : m.adsCalls())
            if (c["call"] == "isLoaded") polls.push_back(m.engine().now());
    }
    // The clock of the poll starts at entry (time 0): the first frame polls,
    // then each poll waits until more than 500 ms have gathered.
    ASSERT_GE(polls.size(), 2u);
    EXPECT_LT(polls.front(), 20);
    const double frame = 1000.0 / 60;
    for (std::size_t i = 1; i < polls.size(); ++i) {
        double since = polls[i] - (i == 1 ? 0 : polls[i - 1]);
        EXPECT_GE(since, 500 - 1e-6) << "poll " << i;
        EXPECT_LE(since, 500 + frame + 1e-6) << "poll " << i;
    }
    EXPECT_GE(polls.size(), 8u);
    EXPECT_LE(polls.size(), 9u);
    // Once the wait is over the screen asks no more.
    m.run("ads ready admob");
    m.wait(600);
    m.adsCalls();
    m.wait(2000);
    EXPECT_EQ(Menus::countCalls(m.adsCalls(), "isLoaded"), 0);
}

TEST(TitleScreen, NoWaitWithoutTheInterstitialNetworkOrWithoutInternet) {
    struct Case {
        const char* adsAdmob;
        const char* admobWaiting;  // as the services' start-up leaves it
        bool interstitialShown;
    } cases[] = {
        {"false", "true", false},  // the network is not used: no wait, no advert
        {"false", "false", false},
        {"true", "false", true},  // no internet found: taps at once, the advert still asked for
    };
    for (auto c : cases) {
        SCOPED_TRACE(std::string("adsAdmob ") + c.adsAdmob + ", admob_waiting " + c.admobWaiting);
        Menus m({{"adsAdmob", c.adsAdmob}, {"admob_waiting", c.admobWaiting}});
        m.wait(60);
        EXPECT_EQ(m.texts(), std::vector<std::string>{"tap to play!"});
        m.adsCalls();
        m.tap(at::anywhere);
        EXPECT_EQ(Menus::countCalls(m.adsCalls(), "show", "interstitial"), c.interstitialShown ? 1 : 0);
        m.wait(450);
        EXPECT_EQ(m.scene(), "menu2");
    }
}

TEST(TitleScreen, ManyTapsAndEnterWhileFadingLeaveOnce) {
    std::vector<std::string> lifecycle;  // outlives the game, which notes its screens' end
    Menus m({{"adsAdmob", "false"}});
    m.engine().scenes().onLifecycle = [&](const std::string& s) { lifecycle.push_back(s); };
    m.wait(60);
    for (int i = 0; i < 10; ++i) {
        m.tap({100.0 + 100 * i, 100.0 + 50 * i});
        m.key("return");
        m.frames(2);
    }
    m.wait(1000);
    EXPECT_EQ(m.scene(), "menu2");
    EXPECT_EQ(std::count(lifecycle.begin(), lifecycle.end(), "menu2:afterShow"), 1);
}

TEST(TitleScreen, EnterIsTheTap) {
    Menus m({{"adsAdmob", "false"}});
    m.wait(60);
    m.key("return");
    m.wait(450);
    EXPECT_EQ(m.scene(), "menu2");
}

TEST(TitleScreen, BackKeyEndsTheProgramAtOnceWithoutADialog) {
    Menus m;
    m.wait(100);
    m.run("key back down");
    EXPECT_FALSE(m.engine().exitRequested());
    m.engine().dump();  // the log from here on
    m.run("key back up");
    EXPECT_TRUE(m.engine().exitRequested());
    EXPECT_TRUE(m.alert().is_null());
    EXPECT_EQ(m.engine().dump()["log"],
              json::array({"back key on the title screen: ending the program", "key up: back"}));
}

TEST(TitleScreen, LeavingDestroysTheTitleButKeepsTheFader) {
    Menus m({{"adsAdmob", "false"}});
    plat::Obj fader = m.game().fader;
    ASSERT_TRUE(fader);
    m.wait(60);
    m.tap(at::anywhere);
    m.wait(900);
    EXPECT_FALSE(m.engine().scenes().exists("menu"));
    EXPECT_EQ(m.game().fader, fader);
    EXPECT_FALSE(fader->isRemoved());
    EXPECT_EQ(fader->alpha, 0);
    // Its line went with it, and its back key: the main menu asks instead.
    EXPECT_FALSE(m.showsText("tap to play!"));
    m.key("back");
    EXPECT_FALSE(m.engine().exitRequested());
    EXPECT_EQ(m.alert()["title"], "EXIT?");
}

TEST(TitleScreen, LineFollowsAWaitClearedBySomeoneElse) {
    Menus m;
    m.wait(100);
    ASSERT_EQ(m.texts(), std::vector<std::string>{"loading, please wait"});
    m.game().adverts.stopWaitingForInterstitial();  // as the internet probe does when it fails late
    m.frames(1);
    EXPECT_EQ(m.texts(), std::vector<std::string>{"tap to play!"});
}

TEST(TitleScreen, StopsWaitingForAnAdvertThatNeverComes) {
    Menus m;
    m.wait(14000);
    m.tap(at::anywhere);
    m.wait(500);
    EXPECT_EQ(m.scene(), "menu");
    m.wait(1100);
    EXPECT_EQ(m.texts(), std::vector<std::string>{"tap to play!"});
    m.tap(at::anywhere);
    m.wait(450);
    EXPECT_EQ(m.scene(), "menu2");
}
