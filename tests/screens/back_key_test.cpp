// The back key: each screen's own answer, and the dialogs it opens.
#include "menu_game.h"

using namespace menus_test;

namespace {
std::string phase(Menus& m) {
    json p = m.engine().dump()["globals"]["gameState"];
    return p.is_null() ? "" : p.get<std::string>();
}
}  // namespace

TEST(BackKey, ActsByTheCurrentScreen) {
    struct Case {
        const char* screen;
        const char* title;  // the dialog opened, or "" for none
        const char* nextScreen;
        bool exits;
    } cases[] = {
        {"menu", "", "menu", true},     {"menu2", "EXIT?", "menu2", false}, {"play", "GAME PAUSED", "play", false},
        {"garage", "", "menu2", false}, {"tracks", "", "menu2", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.screen);
        Menus m({{"adsAdmob", "false"}});
        if (m.scene() != c.screen) m.engine().scenes().change(c.screen);
        m.clickHeard();
        m.run("key back down");  // only the release acts
        EXPECT_FALSE(m.alert().is_object());
        EXPECT_FALSE(m.engine().exitRequested());
        m.run("key back up");
        EXPECT_EQ(m.engine().exitRequested(), c.exits);
        if (*c.title) {
            EXPECT_EQ(m.alert()["title"], c.title);
        } else {
            EXPECT_TRUE(m.alert().is_null());
        }
        if (std::string(c.screen) == "play") {
            EXPECT_EQ(phase(m), "paused");
        }
        if (c.exits) continue;
        // garage and tracks: after the 400 ms fade, not before
        m.wait(380);
        EXPECT_EQ(m.scene(), c.screen);
        m.wait(40);
        EXPECT_EQ(m.scene(), c.nextScreen);
        EXPECT_FALSE(m.clickHeard());
    }
}

TEST(BackKey, DialogAnswers) {
    struct Case {
        const char* screen;
        const char* answer;  // script argument
        const char* scene;
        const char* phase;  // of the race, "" for none yet
        bool exits;
    } cases[] = {
        {"menu2", "1", "menu2", "", false},  // CANCEL
        {"menu2", "dismiss", "menu2", "", false},
        {"menu2", "2", "menu2", "", true},              // EXIT
        {"play", "1", "play", "playing", false},        // RESUME
        {"play", "2", "tracks", "paused", false},       // QUIT
        {"play", "dismiss", "play", "playing", false},  // closed without a button: RESUME
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.answer);
        Menus m({{"adsAdmob", "false"}});
        m.engine().scenes().change(c.screen);
        m.run("key back up");
        m.run(std::string("alert ") + c.answer);
        EXPECT_EQ(m.scene(), c.scene);
        EXPECT_EQ(phase(m), c.phase);
        EXPECT_EQ(m.engine().exitRequested(), c.exits);
    }
}

TEST(BackKey, AScreenLeftDuringTheFadeIsNotSentBack) {
    Menus m({{"adsAdmob", "false"}});
    m.engine().scenes().change("tracks");
    m.run("key back up");
    m.engine().scenes().change("play");  // the go button won the race
    m.wait(500);
    EXPECT_EQ(m.scene(), "play");
}
