// The main menu: its two buttons with click, press animation and fade, the
// credits dialog, the exit dialog of the back key, the keyboard.
#include "menu_game.h"

using namespace menus_test;

// For each button a tap is followed along one clock: swollen to about 1.2 at 100 ms, back to
// exactly 1 at 200 ms, still the menu at 350 ms, the new screen by 410 ms. Every case starts its
// own game, so the second button owes nothing to the first.
TEST(MainMenu, ButtonsClickPressAndFadeIntoTheirScreens) {
    struct Case {
        Point button;
        const char* scene;
    } cases[] = {{at::race, "tracks"}, {at::garage, "garage"}};
    for (auto c : cases) {
        SCOPED_TRACE(c.scene);
        Menus m;
        m.toMainMenu();
        // Called only for its side effect: it stops channel 1, so the click found after the tap
        // can only be the button's own.
        m.clickHeard();
        // Fetched before the tap and kept, so the scale is read from the same object all through
        // the animation. No hit gives null, which the assert stops before it is dereferenced.
        plat::Obj button = m.controlAt(c.button);
        ASSERT_TRUE(button);
        m.tap(c.button);
        EXPECT_TRUE(m.clickHeard());
        m.wait(100);
        EXPECT_NEAR(button->xScale, 1.2, 0.02);
        m.wait(100);
        EXPECT_EQ(button->xScale, 1);
        EXPECT_EQ(m.scene(), "menu2");
        m.wait(150);  // 350 ms
        EXPECT_EQ(m.scene(), "menu2");
        m.wait(60);
        EXPECT_EQ(m.scene(), c.scene);
        EXPECT_FALSE(m.showsText("credits"));  // the menu's line left with it
        // Coming back: the menu is as it was, its line written again.
        m.key("back");
        m.wait(450);
        EXPECT_EQ(m.scene(), "menu2");
        EXPECT_TRUE(m.showsText("credits"));
        EXPECT_EQ(m.screen("menu2")["race"], true);
        EXPECT_EQ(m.screen("menu2")["garage"], true);
    }
}

TEST(MainMenu, CreditsDialogOpensAndClosesAnyNumberOfTimes) {
    Menus m;
    m.toMainMenu();
    // Both snapshots are taken before the first opening, so anything twenty dialogs leave behind
    // shows up in the comparisons at the end.
    json before = m.screen("menu2");
    json record = m.record().toJson();
    // Anywhere on the word "credits": the hotspot lies over it.
    const Point c = at::credits;
    const Point onTheWord[] = {c, {c.x - 95, c.y - 5}, {c.x + 95, c.y + 5}, {c.x - 40, c.y + 30}};
    // Each of the four points is used five times. Even rounds dismiss the dialog and odd rounds
    // press its OK button; neither way may block the next opening.
    for (int i = 0; i < 20; ++i) {
        m.clickHeard();
        m.tap(onTheWord[i % 4]);
        EXPECT_TRUE(m.clickHeard());
        ASSERT_FALSE(m.alert().is_null()) << "opening " << i;
        EXPECT_EQ(m.alert()["title"], "CREDITS");
        EXPECT_EQ(m.alert()["message"], m.game().config.creditsDescription);
        EXPECT_EQ(m.alert()["buttons"], json::array({"OK"}));
        m.wait(50);
        if (i % 2)
            m.run("alert 1");
        else
            m.run("alert dismiss");
        EXPECT_TRUE(m.alert().is_null());
    }
    m.wait(300);
    EXPECT_EQ(m.scene(), "menu2");
    json after = m.screen("menu2");
    // The counter is the one field that may differ. It is checked first, then erased from both
    // dumps so that the rest can be compared whole.
    EXPECT_EQ(after["creditsOpened"], 20);
    after.erase("creditsOpened");
    before.erase("creditsOpened");
    EXPECT_EQ(after, before);
    EXPECT_EQ(m.record().toJson(), record);
    EXPECT_EQ(m.texts(), m.mainMenuTexts());
}

TEST(MainMenu, CreditsLineIsSmallCentredAtTheBottom) {
    Menus m;
    m.toMainMenu();
    json line = m.game().text.dump()[0];
    EXPECT_EQ(line["text"], "credits");
    EXPECT_EQ(line["x"], at::credits.x);
    EXPECT_EQ(line["y"], at::credits.y);
    EXPECT_EQ(line["scale"], apex::layout::kCreditsScale);
    EXPECT_EQ(line["align"], "center");
}

TEST(MainMenu, BackKeyAsksBeforeEnding) {
    Menus m;
    m.toMainMenu();
    json before = m.screen("menu2");
    m.key("back");
    ASSERT_EQ(m.alert()["title"], "EXIT?");
    EXPECT_EQ(m.alert()["message"], "Do you want to exit the game?");
    EXPECT_EQ(m.alert()["buttons"], json::array({"CANCEL", "EXIT"}));
    // Dialog buttons count from 1, so this is CANCEL and "alert 2" below is EXIT.
    m.run("alert 1");
    // Longer than the fade to another screen takes, so a wrongly started one would be noticed.
    m.wait(500);
    EXPECT_EQ(m.scene(), "menu2");
    EXPECT_EQ(m.screen("menu2"), before);
    EXPECT_FALSE(m.engine().exitRequested());
    m.key("back");
    m.run("alert 2");
    EXPECT_TRUE(m.engine().exitRequested());
}

// With no focus, Enter presses the race button. Going down or up from garage and back returns to
// garage, not to race, so the menu has to remember which button the focus came from.
TEST(MainMenu, KeyboardMovesTheFocusAndEnterPressesIt) {
    struct Case {
        std::vector<const char*> keys;
        const char* focus;
        const char* scene;  // after Enter; null: a dialog instead
    } cases[] = {
        {{}, "none", "tracks"},
        {{"left"}, "garage", "garage"},
        {{"left", "right"}, "race", "tracks"},
        {{"down"}, "credits", nullptr},
        {{"left", "down", "up"}, "garage", "garage"},
        {{"up"}, "race", "tracks"},
        {{"right", "up"}, "records", "records"},
        {{"down", "up", "up"}, "records", "records"},
        {{"left", "up", "down"}, "garage", "garage"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.focus);
        Menus m;
        m.toMainMenu();
        for (auto k : c.keys) m.key(k);
        EXPECT_EQ(m.screen("menu2")["focus"], c.focus);
        m.clickHeard();
        m.key("return");
        EXPECT_TRUE(m.clickHeard());
        m.wait(450);
        if (c.scene) {
            EXPECT_EQ(m.scene(), c.scene);
        } else {
            EXPECT_EQ(m.scene(), "menu2");
            EXPECT_EQ(m.alert()["title"], "CREDITS");
        }
    }
}

// The garage tap starts the fade, and for as long as it runs the menu must ignore the race tap,
// Enter and the credits tap. The long wait lets any second transition or late dialog appear before
// the checks.
TEST(MainMenu, TapsOnBothButtonsAtOnceLeaveForTheFirst) {
    Menus m;
    m.toMainMenu();
    m.tap(at::garage);
    m.frames(3);
    m.tap(at::race);
    m.key("return");
    m.tap(at::credits);
    m.wait(1200);
    EXPECT_EQ(m.scene(), "garage");
    EXPECT_TRUE(m.alert().is_null());
}
