// The settings and help screens from the main menu: reached by taps and by
// keys, the settings rows stepped by taps and keys (each change acting and
// stored at once), and the way back.
#include "screens/Layout.h"
#include "screens/SettingsScreen.h"
#include "screens/menu_game.h"
#include "shell/Settings.h"

using namespace menus_test;

namespace {
// Plays the settings and help screens end to end through a Menus object: taps at layout points and
// named key presses go in, and the screen's dump, the engine, the config and the stored file are
// read back. Scene changes take time, so the tests wait 900 ms before they ask for the scene.
// Within a test the steps build on each other, as each tap or key starts from the focus and values
// the last one left.
constexpr Point settingsLine{at::kCentreX - apex::layout::kMenuSideLineDx,
                             at::kBottom - apex::layout::kCreditsFromBottom};
constexpr Point helpLine{at::kCentreX + apex::layout::kMenuSideLineDx, at::kBottom - apex::layout::kCreditsFromBottom};
// Rows count from 0 and lie 64 apart, the first 170 above the centre: row(5) is at -170 + 320, so
// 150 below it.
constexpr Point row(int i) { return {at::kCentreX, at::kCentreY - 170 + 64.0 * i}; }
}  // namespace

TEST(SettingsScreen, ReachedByTapOrKeysAndLeftByTheBackKey) {
    struct Case {
        const char* scene;
        std::vector<std::string> keys;  // empty: a tap on the line
    } cases[] = {
        {"settings", {}},
        {"settings", {"down", "left"}},
        {"help", {}},
        {"help", {"down", "right"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.keys.size()));
        Menus m;
        m.toMainMenu();
        if (c.keys.empty())
            m.tap(std::string(c.scene) == "help" ? helpLine : settingsLine);
        else
            for (auto& k : c.keys) m.key(k);
        // A tap opens the screen by itself, while the keys have only moved the focus so far and
        // need Enter to open it.
        if (!c.keys.empty()) {
            EXPECT_EQ(m.screen("menu2")["focus"], c.scene);
            m.key("return");
        }
        EXPECT_TRUE(m.clickHeard());
        m.wait(900);
        ASSERT_EQ(m.scene(), c.scene);
        // Only the release is sent, and that alone has to take the screen back.
        m.run("key back up");
        m.wait(900);
        EXPECT_EQ(m.scene(), "menu2");
    }
}

TEST(SettingsScreen, RowsStepTheirValuesWhichActAndAreStored) {
    Menus m;
    m.toMainMenu();
    m.tap(settingsLine);
    m.wait(900);
    ASSERT_EQ(m.scene(), "settings");
    auto rows = [&] { return m.screen("settings")["rows"]; };
    EXPECT_EQ(rows(), json({"music: on", "sounds: on", "fullscreen: off", "camera: centred", "touch controls: auto",
                            "ghost: on"}));
    m.tap(row(0));
    // Channel 10 carries the music; it is read without a wait, so the tap itself must have stopped
    // it.
    EXPECT_EQ(m.engine().audio().dump()["channels"]["10"]["playing"], false);
    m.key("down");  // focus on "sounds"
    m.key("down");  // "fullscreen"
    m.key("return");
    EXPECT_TRUE(m.engine().fullscreen());
    m.key("down");
    m.key("right");  // camera: look-ahead
    m.key("down");
    m.key("left");  // touch controls: back round to never
    m.tap(row(5));
    EXPECT_EQ(rows(), json({"music: off", "sounds: on", "fullscreen: on", "camera: look ahead", "touch controls: never",
                            "ghost: off"}));
    std::string text, error;
    ASSERT_TRUE(m.engine().files().readText(apex::kSettingsFileName, text, error)) << error;
    EXPECT_EQ(json::parse(text), json({{"musicEnabled", false},
                                       {"soundsEnabled", true},
                                       {"fullscreen", true},
                                       {"camera", "look-ahead"},
                                       {"touchControls", "never"},
                                       {"ghost", false}}));
    EXPECT_EQ(m.game().config.camera, "look-ahead");
    // Up from the first row reaches the back button; Enter there goes back.
    m.key("up");
    // The tap on row(5) left the focus there, so the six presses pass rows 4, 3, 2, 1 and 0 and
    // end on the back button, whose index is kRows.
    m.key("up");
    m.key("up");
    m.key("up");
    m.key("up");
    m.key("up");
    EXPECT_EQ(m.screen("settings")["focus"], apex::SettingsScreen::kRows);
    m.key("return");
    m.wait(900);
    EXPECT_EQ(m.scene(), "menu2");
}

TEST(SettingsScreen, TheMainMenuShowsCoinsAndRacesWon) {
    Menus m;
    m.record().coins = 12500;
    // Race 1 is open from the start, so seven open races count as 7 - 1 = 6 won.
    for (int r = 1; r <= 7; ++r) m.record().unlockedRaces[r] = 1;
    m.toMainMenu();
    EXPECT_EQ(m.screen("menu2")["coins"], "coins: 12500");
    EXPECT_EQ(m.screen("menu2")["won"], "races won: 6 / 15");
}
