// The track screen: the default selection, arrows, tiers and locks, the best
// time, the go and back buttons, the interstitial between races.
#include "menu_game.h"

using namespace menus_test;

namespace {
// Opens the track screen with a prepared player record, taps or presses keys, and compares the
// screen's dump, the record in memory and the stored copy. Races are numbered tier after tier,
// five tracks to a tier, and the highest open race decides what the screen selects on entry, so a
// test must unlock races before it calls toTracks. Taps act in two steps, a click at once and the
// change when the button's animation ends, which is why checks stand on both sides of a wait.
// Tiers count from 1 here, while the dumped array counts from 0.
json tier(Menus& m, int k) { return m.screen("tracks")["tiers"][k - 1]; }

// Opens races 1 to upTo and leaves higher ones as they were. A race is (tier - 1) * 5 + track, so
// upTo = 6 opens all five tracks of tier 1 and track 1 of tier 2.
void unlockRaces(Menus& m, int upTo) {
    for (int r = 1; r <= upTo; ++r) m.record().unlockedRaces[r] = 1;
}
}  // namespace

TEST(TrackScreen, FirstRunOpensOnTrackOneTierOneAndTrackTwoIsLocked) {
    Menus m;
    m.toTracks();
    json s = m.screen("tracks");
    EXPECT_EQ(s["trackchosen"], 1);
    EXPECT_EQ(s["difficulty"], 1);
    EXPECT_EQ(s["title"], "track 1");
    // A track without a best time shows a single space, not the 99999 that a new record holds for
    // it.
    EXPECT_EQ(s["best"], " ");
    EXPECT_EQ(s["left"], false);
    EXPECT_EQ(s["right"], true);
    EXPECT_EQ(s["go"], true);
    EXPECT_EQ(s["refresh"], false);
    EXPECT_EQ(tier(m, 1), (json{{"tier", 1}, {"unlocked", true}, {"alpha", 1}, {"lock", false}, {"mark", true}}));
    for (int k : {2, 3})
        EXPECT_EQ(tier(m, k), (json{{"tier", k},
                                    {"unlocked", false},
                                    {"alpha", apex::layout::kLockedTierAlpha},
                                    {"lock", true},
                                    {"mark", false}}));

    m.tap(at::right);
    EXPECT_TRUE(m.clickHeard());
    // Long enough for the arrow's animation to end, since the new track is selected only then.
    m.wait(250);
    s = m.screen("tracks");
    EXPECT_EQ(s["trackchosen"], 2);
    EXPECT_EQ(s["title"], "track 2");
    EXPECT_EQ(s["left"], true);
    EXPECT_EQ(s["go"], false);
    EXPECT_EQ(s["difficulty"], 1);  // kept from track 1
    for (int k : {1, 2, 3}) {
        EXPECT_EQ(tier(m, k)["lock"], true);
        EXPECT_EQ(tier(m, k)["alpha"], apex::layout::kLockedTierAlpha);
        EXPECT_EQ(tier(m, k)["mark"], false);
    }
    // No race can be started from here.
    m.tap(at::go);
    // Enter stands for the go button, so it must be refused on a locked track as well.
    m.key("return");
    m.wait(600);
    EXPECT_EQ(m.scene(), "tracks");
}

TEST(TrackScreen, EveryEntrySelectsTheHighestUnlockedRace) {
    // Race 9 gives (9 - 1) / 5 = 1 with remainder 3, so tier 2, track 4. Race 16 lies past the
    // last one, 3 * 5 = 15, and must select the same as 15.
    struct Case {
        int highestUnlocked;
        int track, tier;
    } cases[] = {{1, 1, 1}, {3, 3, 1}, {5, 5, 1}, {6, 1, 2}, {9, 4, 2}, {11, 1, 3}, {15, 5, 3}, {16, 5, 3}};
    for (auto c : cases) {
        SCOPED_TRACE("races unlocked up to " + std::to_string(c.highestUnlocked));
        Menus m;
        m.toMainMenu();
        unlockRaces(m, c.highestUnlocked);
        // Whatever was chosen before is not kept.
        m.record().selectedTrack = 2;
        m.record().difficulty = 1;
        m.toTracks();
        json s = m.screen("tracks");
        EXPECT_EQ(s["trackchosen"], c.track);
        EXPECT_EQ(s["difficulty"], c.tier);
        EXPECT_EQ(s["title"], "track " + std::to_string(c.track));
        EXPECT_EQ(s["left"], c.track != 1);
        EXPECT_EQ(s["right"], c.track != 5);
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(tier(m, k)["mark"], k == c.tier) << "tier " << k;
    }
}

TEST(TrackScreen, BestTimeBelongsToTheTrackNotTheTier) {
    Menus m;
    m.toMainMenu();
    unlockRaces(m, 13);  // track 1 and 2 open on every tier
    // Best times are indexed by track. Track 3, where the screen opens, gets none, so its line
    // stays blank.
    m.record().best[1] = 45.3;
    m.record().best[2] = 61;
    m.toTracks();
    ASSERT_EQ(m.screen("tracks")["trackchosen"], 3);
    EXPECT_EQ(m.screen("tracks")["best"], " ");
    m.tap(at::left);
    m.wait(250);
    EXPECT_EQ(m.screen("tracks")["best"], "best: 61 sec");
    m.tap(at::left);
    m.wait(250);
    // Track 1 comes up on tier 3, its highest open one, so the first tap picks the tier already
    // chosen and the other two change it. The time must stay the same through all three.
    for (int k : {3, 1, 2}) {
        m.tap(at::tier[k]);
        m.wait(250);
        EXPECT_EQ(m.screen("tracks")["difficulty"], k);
        EXPECT_EQ(m.screen("tracks")["best"], "best: 45.3 sec");
        EXPECT_TRUE(m.showsText("best: 45.3 sec"));
    }
    // Stays null when no text matches, so the check below has to come before its fields are read.
    json line;
    for (auto& t : m.game().text.dump())
        if (t["text"] == "best: 45.3 sec") line = t;
    ASSERT_FALSE(line.is_null());
    EXPECT_EQ(line["x"], at::centre(apex::layout::kBestLine).x);
    EXPECT_EQ(line["y"], at::centre(apex::layout::kBestLine).y);
    EXPECT_EQ(line["scale"], apex::layout::kBestLineScale);
}

TEST(TrackScreen, TierTapsSelectUnlockedTiersAndOnlyClickOnLockedOnes) {
    Menus m;
    m.toMainMenu();
    unlockRaces(m, 6);  // track 1 open on tiers 1 and 2
    m.toTracks();
    ASSERT_EQ(m.screen("tracks")["trackchosen"], 1);
    ASSERT_EQ(m.screen("tracks")["difficulty"], 2);

    // Fetched before the tap so that the scale of this same object can be followed during the
    // animation.
    plat::Obj tier1 = m.controlAt(at::tier[1]);
    m.tap(at::tier[1]);
    EXPECT_TRUE(m.clickHeard());
    // About halfway, where the button is at its largest; by 220 ms the animation is over and the
    // tier has changed.
    m.wait(100);
    EXPECT_NEAR(tier1->xScale, 1.2, 0.02);
    EXPECT_EQ(m.screen("tracks")["difficulty"], 2);  // at the end of the animation
    m.wait(120);
    EXPECT_EQ(m.screen("tracks")["difficulty"], 1);
    EXPECT_EQ(tier(m, 1)["mark"], true);
    EXPECT_EQ(tier(m, 2)["mark"], false);

    // Tier 3 is greyed but takes the tap: a click and nothing else.
    json before = m.screen("tracks");
    plat::Obj tier3 = m.controlAt(at::tier[3]);
    ASSERT_TRUE(tier3);
    m.tap(at::tier[3]);
    EXPECT_TRUE(m.clickHeard());
    m.wait(100);
    // A locked tier does not even grow, so no animation runs whose end could select it.
    EXPECT_EQ(tier3->xScale, 1);
    m.wait(200);
    EXPECT_EQ(m.screen("tracks"), before);
}

TEST(TrackScreen, ArrowsSaveTheRecordAtTheTapAndStopAtTheEnds) {
    Menus m;
    m.toMainMenu();
    unlockRaces(m, 15);
    m.toTracks();
    ASSERT_EQ(m.screen("tracks")["trackchosen"], 5);
    // A tier picked is not saved by itself...
    m.tap(at::tier[2]);
    m.wait(250);
    EXPECT_EQ(m.record().difficulty, 2);
    EXPECT_EQ(m.stored()["difficulty"], 1);  // as the launch stored it
    // ...the arrow saves the selection made so far, at the tap.
    m.tap(at::left);
    EXPECT_EQ(m.stored()["trackchosen"], 5);
    EXPECT_EQ(m.stored()["difficulty"], 2);
    m.wait(250);
    EXPECT_EQ(m.record().selectedTrack, 4);
    // The save was made before the move, so the store still holds track 5 while the record in
    // memory is at 4.
    EXPECT_EQ(m.stored()["trackchosen"], 5);

    // Two quick taps at track 4: the arrow stops at 5.
    m.tap(at::right);
    // Two frames are about 33 ms, well inside the first tap's animation, so the second tap arrives
    // before the track has changed.
    m.frames(2);
    m.tap(at::right);
    m.wait(300);
    EXPECT_EQ(m.screen("tracks")["trackchosen"], 5);
    EXPECT_EQ(m.screen("tracks")["right"], false);
    // The hidden arrow takes neither taps nor keys.
    m.clickHeard();
    // The call just above throws away the clicks of the earlier taps, as asking clears them;
    // otherwise one of those would be taken for a click of the hidden arrow.
    m.tap(at::right);
    m.key("right");
    EXPECT_FALSE(m.clickHeard());
    m.wait(250);
    EXPECT_EQ(m.screen("tracks")["trackchosen"], 5);

    // Four taps are enough to get from track 5 to 1; the other four fall on the arrow once it is
    // hidden and must not go below 1.
    for (int i = 0; i < 8; ++i) {
        m.tap(at::left);
        m.wait(220);
    }
    EXPECT_EQ(m.screen("tracks")["trackchosen"], 1);
    EXPECT_EQ(m.screen("tracks")["left"], false);
}

TEST(TrackScreen, GoLeadsToTheRaceAndTheRaceLeadsBack) {
    Menus m;
    m.toMainMenu();
    // Race 7 is 5 + 2, so the screen opens on tier 2, track 2, which the race must then receive.
    unlockRaces(m, 7);
    m.toTracks();
    plat::Obj go = m.controlAt(at::go);
    m.tap(at::go);
    EXPECT_TRUE(m.clickHeard());
    m.wait(100);
    EXPECT_NEAR(go->xScale, 1.2, 0.02);
    // The checks at 380 and 420 ms after the tap enclose the end of the fade: the scene must not
    // change before it.
    m.wait(280);
    EXPECT_EQ(m.scene(), "tracks");
    m.wait(40);
    ASSERT_EQ(m.scene(), "play");
    EXPECT_EQ(m.record().selectedTrack, 2);
    EXPECT_EQ(m.record().difficulty, 2);
    // The texts went with the screen.
    EXPECT_FALSE(m.showsText("track 2"));
    m.wait(2000);
    // Back from the race: the back key pauses it and "QUIT" leaves (a race
    // whose track cannot be loaded shows a dialog that the back key closes,
    // which leaves too).
    m.key("back");
    if (m.alert()["title"] == "GAME PAUSED") m.run("alert 2");
    m.wait(500);
    ASSERT_EQ(m.scene(), "tracks");
    EXPECT_EQ(m.screen("tracks")["trackchosen"], 2);
    EXPECT_EQ(m.screen("tracks")["difficulty"], 2);
    EXPECT_TRUE(m.showsText("track 2"));
}

TEST(TrackScreen, BackButtonAndBackKeyReturnToTheMenuWithoutAClick) {
    for (bool useKey : {false, true}) {
        SCOPED_TRACE(useKey ? "back key" : "back button");
        Menus m;
        m.toTracks();
        if (useKey)
            m.key("back");
        else
            m.tap(at::tracksBack);
        EXPECT_FALSE(m.clickHeard());
        // Going back takes the same fade as going on: still here at 380 ms, in the menu at 420.
        m.wait(380);
        EXPECT_EQ(m.scene(), "tracks");
        m.wait(40);
        EXPECT_EQ(m.scene(), "menu2");
        EXPECT_FALSE(m.showsText("track 1"));
    }
}

TEST(TrackScreen, InterstitialOnceEnoughRaceTimeHasPassed) {
    struct Case {
        const char* adsAdmob;
        double adsTimer;
        bool shown;
        double adsTimerAfter;
    } cases[] = {
        {"true", 0, false, 0},     {"true", 139999, false, 139999},  {"true", 140000, true, 0},
        {"true", 250000, true, 0}, {"false", 140000, false, 140000}, {"false", 900000, false, 900000},
    };
    // The limit of 140000 ms is inclusive: 139999 shows nothing and is kept, 140000 shows the
    // advert and sets the time back to 0. With the network off the time is kept however large it
    // is.
    for (auto c : cases) {
        SCOPED_TRACE(std::string("adsAdmob ") + c.adsAdmob + ", ads_timer " + std::to_string(c.adsTimer));
        Menus m({{"adsAdmob", c.adsAdmob}});
        m.toMainMenu();
        // Sets the gathered race time back to zero, so that the amount added next is the exact
        // total the screen sees.
        m.game().adverts.interstitialShown();
        m.game().adverts.addRaceTime(c.adsTimer);
        // Takes the calls made on the way to the menu, so that the list read after toTracks holds
        // those of the track screen alone.
        m.adsCalls();
        m.toTracks();
        json calls = m.adsCalls();
        EXPECT_EQ(m.game().adverts.raceTimeSinceInterstitialMs(), c.adsTimerAfter);
        if (!c.shown) {
            EXPECT_EQ(calls, json::array());
            continue;
        }
        // The order matters: the provider is chosen before the show, and the request for the next
        // advert follows the show.
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0], (json{{"call", "setCurrentProvider"}, {"provider", "admob"}}));
        EXPECT_EQ(calls[1]["call"], "show");
        EXPECT_EQ(calls[1]["kind"], "interstitial");
        EXPECT_EQ(
            calls[2],
            (json{
                {"call", "load"}, {"kind", "interstitial"}, {"appId", m.game().config.admob_id}, {"testMode", false}}));
        // Once per entry: moving around the screen shows nothing more.
        m.tap(at::right);
        m.wait(300);
        EXPECT_EQ(m.adsCalls(), json::array());
    }
}

TEST(TrackScreen, KeyboardArrowsTiersAndGo) {
    Menus m;
    m.toMainMenu();
    unlockRaces(m, 12);  // track 2 open on every tier
    m.toTracks();
    ASSERT_EQ(m.screen("tracks")["trackchosen"], 2);
    ASSERT_EQ(m.screen("tracks")["difficulty"], 3);
    // Up goes towards tier 1 and down towards tier 3; race 12 is 2 * 5 + 2, so the screen starts
    // on tier 3.
    m.key("up");
    EXPECT_TRUE(m.clickHeard());
    m.wait(250);
    EXPECT_EQ(m.screen("tracks")["difficulty"], 2);
    m.key("up");
    m.wait(250);
    m.clickHeard();
    m.key("up");  // nothing above tier 1
    EXPECT_FALSE(m.clickHeard());
    m.wait(250);
    EXPECT_EQ(m.screen("tracks")["difficulty"], 1);
    m.key("down");
    m.wait(250);
    EXPECT_EQ(m.screen("tracks")["difficulty"], 2);
    m.key("left");
    m.wait(250);
    EXPECT_EQ(m.screen("tracks")["trackchosen"], 1);
    EXPECT_EQ(m.screen("tracks")["difficulty"], 3);  // the refresh selects the highest open tier
    m.clickHeard();
    m.key("down");  // nothing below tier 3
    EXPECT_FALSE(m.clickHeard());
    m.key("return");
    EXPECT_TRUE(m.clickHeard());
    m.wait(450);
    EXPECT_EQ(m.scene(), "play");
    EXPECT_EQ(m.record().selectedTrack, 1);
    EXPECT_EQ(m.record().difficulty, 3);
}
