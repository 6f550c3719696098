// The records screen (from the main menu's "records" line) and the track
// screen's "target" line.
#include <filesystem>
#include <fstream>

#include "menu_game.h"
#include "race/GhostFiles.h"
#include "shell/NumberFormat.h"

using namespace menus_test;
namespace fs = std::filesystem;

namespace {

// Replaces the whole table of times. A fresh game may have no ghosts directory, so it is made
// first. The stream is a temporary, closed at the end of its statement, so the file is complete
// before a screen reads it.
void writeRecords(Menus& m, const json& records) {
    fs::create_directories(m.engine().files().path("ghosts"));
    json j = {{"format", "apexloop-records"}, {"version", 1}, {"records", records}};
    std::ofstream(m.engine().files().path(apex::race::kRecordsName)) << j.dump();
}

json rec(int track, int tier, int car, double time, const char* date) {
    return {{"track", track}, {"tier", tier}, {"car", car}, {"time", time}, {"date", date}};
}

// A failed assert returns only from this helper; the calling test goes on.
void toRecords(Menus& m) {
    m.toMainMenu();
    m.tap(at::records);
    m.wait(450);
    ASSERT_EQ(m.scene(), "records");
}

// The time of the target recording in the source tree. gtest's ASSERT macros need a void function,
// so a failed read is reported with EXPECT and gives 0, which the caller must check for.
double shippedTarget(int track) {
    std::string error;
    auto r = apex::race::readRecordingFile(
        std::string(APEX_SOURCE_DIR) + "/levels/ghosts/level" + std::to_string(track) + ".json", error);
    EXPECT_TRUE(r) << error;
    return r ? r->seconds() : 0;
}

}  // namespace

TEST(RecordsScreen, ReachedFromTheMainMenuByTapOrKeysAndLeftTheSameWays) {
    struct Case {
        const char* what;
        std::vector<const char*> toEnter;  // keys; empty: the tap on the line
        const char* toLeave;               // a key, or null for the back button
    } cases[] = {
        {"tap, back button", {}, nullptr},
        {"up and enter, back key", {"up", "up", "return"}, "back"},
        {"tap, enter", {}, "return"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menus m;
        m.toMainMenu();
        EXPECT_EQ(m.screen("menu2")["records"], "records");
        if (c.toEnter.empty())
            m.tap(at::records);
        else
            for (auto k : c.toEnter) m.key(k);
        EXPECT_TRUE(m.clickHeard());
        m.wait(450);
        ASSERT_EQ(m.scene(), "records");
        // The scene's name changes before the fade is over; this second wait lets the screen
        // settle before it is asked to leave.
        m.wait(450);
        if (c.toLeave)
            m.key(c.toLeave);
        else
            m.tap(at::tracksBack);
        m.wait(450);
        EXPECT_EQ(m.scene(), "menu2");
        // Back on this screen means return, while on the main menu it opens the exit dialog; one
        // key press must not do both.
        EXPECT_TRUE(m.alert().is_null());  // the back key did not ask to end the program here
        EXPECT_EQ(m.texts(), m.mainMenuTexts());
    }
}

TEST(RecordsScreen, EachCarsBestFastestFirstPerTrackAndTier) {
    Menus m;
    m.record().best[1] = 60.9;
    // Written out of order on purpose: 71.2, 60.9 and 80 must come out as 60.9, 71.2 and 80. The
    // entries for tier 2 and track 3 must stay off the first page.
    writeRecords(m, {rec(1, 1, 6, 71.2, "2025-03-01"), rec(1, 1, 11, 60.9, "2025-03-04"),
                     rec(1, 1, 2, 80, "2025-02-28"), rec(1, 2, 11, 61, "2025-03-05"), rec(3, 1, 1, 90, "2025-01-01")});
    toRecords(m);
    json s = m.screen("records");
    EXPECT_EQ(s["track"], 1);
    EXPECT_EQ(s["tier"], 1);
    EXPECT_EQ(s["title"], "records: track 1");
    EXPECT_EQ(s["best"], "best: 60.9 sec");
    // Track 1 has no track before it, so there is no left arrow.
    EXPECT_EQ(s["left"], false);
    EXPECT_EQ(s["lines"], json::array({"car 11  60.9 sec  2025/03/04", "car 6   71.2 sec  2025/03/01",
                                       "car 2   80 sec  2025/02/28"}));
    m.key("down");
    s = m.screen("records");
    EXPECT_EQ(s["tier"], 2);
    EXPECT_EQ(s["lines"], json::array({"car 11  61 sec  2025/03/05"}));
    m.key("right");
    m.wait(250);
    s = m.screen("records");
    EXPECT_EQ(s["track"], 2);
    EXPECT_EQ(s["lines"], json::array());
    EXPECT_EQ(s["empty"], "no finished race yet");
    EXPECT_EQ(s["best"], " ");
    // Tier buttons take taps too.
    m.tap({300, 360 - 140});
    m.wait(250);
    EXPECT_EQ(m.screen("records")["tier"], 1);
    // The player's selection is not touched by looking.
    EXPECT_EQ(m.record().selectedTrack, 1);
    // Browsing went to tier 2 and track 2, yet the record still holds the values of a fresh game.
    EXPECT_EQ(m.record().difficulty, 1);
    // Every character has its glyph.
    json log = m.engine().dump()["log"];
    // `rfind` with position 0 only tests the start of the line, so npos means that the line is not
    // an image loading error.
    for (auto& l : log) EXPECT_EQ(l.get<std::string>().rfind("could not load image", 0), std::string::npos) << l;
}

TEST(RecordsScreen, ADamagedTableShowsNoTimesAndSaysSoOnce) {
    Menus m;
    fs::create_directories(m.engine().files().path("ghosts"));
    std::ofstream(m.engine().files().path(apex::race::kRecordsName)) << "{\"records\": [";
    toRecords(m);
    // Changing the tier makes the screen show its list again, which must not log the failure a
    // second time.
    m.key("down");
    m.key("down");
    EXPECT_EQ(m.screen("records")["lines"], json::array());
    json log = m.engine().dump()["log"];
    int lines = 0;
    // The comparison adds 1 for each line that starts with the message.
    for (auto& l : log) lines += l.get<std::string>().rfind("records: ghosts/records.json could not be read", 0) == 0;
    EXPECT_EQ(lines, 1) << log;
}

// The target line shows the track's target ghost time until the player's own
// best on that track and tier beats it (to the tenth).
TEST(TrackScreen, TheTargetLineShowsUntilTheTargetIsBeatenOnThatTier) {
    const double target = shippedTarget(1);
    ASSERT_GT(target, 0);
    // Formatted with the game's own function so the texts match exactly. The cases below keep
    // pointers into this string, so it has to outlive them and stay unchanged.
    const std::string line = "target: " + apex::formatNumber(target) + " sec";
    struct Case {
        const char* what;
        json records;
        const char *tier1, *tier2;
    } cases[] = {
        {"no race yet", json::array(), line.c_str(), line.c_str()},
        {"slower on tier 1", json::array({rec(1, 1, 3, target + 5, "2025-01-01")}), line.c_str(), line.c_str()},
        {"as fast to the tenth", json::array({rec(1, 1, 3, target, "2025-01-01")}), line.c_str(), line.c_str()},
        {"beaten on tier 1", json::array({rec(1, 1, 3, target - 0.1, "2025-01-01")}), " ", line.c_str()},
    };
    // Only a time 0.1 sec under the target clears the line, and only on tier 1; an equal time does
    // not beat it. The table is written before the track screen is opened.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menus m;
        m.record().unlockedRaces[6] = 1;  // tier 2 of track 1
        writeRecords(m, c.records);
        m.toTracks();
        // Chooses tier 1 explicitly, so that the key press afterwards is sure to land on tier 2.
        m.tap(at::tier[1]);
        m.wait(250);
        EXPECT_EQ(m.screen("tracks")["target"], c.tier1);
        m.key("down");
        m.wait(250);
        EXPECT_EQ(m.screen("tracks")["difficulty"], 2);
        EXPECT_EQ(m.screen("tracks")["target"], c.tier2);
        // A beaten target is a single space in the screen's dump, and no such text may be on the
        // display; any other value must really be shown.
        EXPECT_EQ(m.showsText(c.tier2), std::string(c.tier2) != " ");
    }
}
