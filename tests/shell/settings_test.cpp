// The player's settings file: its defaults, a change written and read back
// on the next launch, a damaged file kept aside, --set winning over the file
// for one run, and the changes that act at once.
#include <gtest/gtest.h>

#include "shell/Settings.h"
#include "support/TestGame.h"

using namespace apex;
using nlohmann::json;
using testing_support::TempDir;
using testing_support::TestGame;

namespace {
// Starts whole games on a temporary data directory, so that one launch can read what an earlier
// one wrote. A test puts a settings file there or lets a game write it through changeSettings,
// then compares the file, the running config and the console lines. Games sharing a directory run
// one after the other, the first ending with its block. The sets play the part of --set options
// and are laid over the offline defaults at the start.
struct Launch {
    // Only a reference, so the directory must outlive the launch; two launches given the same one
    // share its files.
    const TempDir& dir;
    std::map<std::string, std::string> sets = {};
    TestGame start() const {
        auto o = TestGame::offlineOptions();
        o.dataDir = dir.path();
        for (auto& [k, v] : sets) o.settings[k] = v;
        return TestGame(o);
    }
};

// Returns nothing because ASSERT_TRUE needs a void function; a failure leaves this helper but not
// the test that called it.
void writeFile(const TempDir& dir, const std::string& text) {
    plat::Files files(dir.path(), nullptr);
    std::string error;
    ASSERT_TRUE(files.writeText(kSettingsFileName, text, error)) << error;
}

std::string readFile(const TempDir& dir, const std::string& name) {
    plat::Files files(dir.path(), nullptr);
    std::string text, error;
    EXPECT_TRUE(files.readText(name, text, error)) << name << ": " << error;
    return text;
}

// The console lines since the last dump, one a line (a dump takes them).
std::string consoleLines(TestGame& g) {
    std::string out;
    // Kept in a variable because the loop refers into it: a temporary dump would be gone before
    // the first line is read.
    const json d = g->engine.dump();
    for (auto& l : d["log"]) out += l.get<std::string>() + "\n";
    return out;
}
bool has(const std::string& lines, const std::string& part) { return lines.find(part) != std::string::npos; }

// Every field differs from its default, so one that is lost in writing or reading shows up as a
// default.
UserSettings changedEverywhere() {
    UserSettings s;
    s.musicEnabled = false;
    s.soundsEnabled = false;
    s.fullscreen = true;
    s.camera = "look-ahead";
    s.touchControls = "never";
    s.ghost = false;
    return s;
}
}  // namespace

TEST(SettingsFile, FirstLaunchUsesTheDefaults) {
    TempDir dir;
    TestGame g = Launch{dir}.start();
    EXPECT_EQ(UserSettings::of(g->config), UserSettings{});
    const Config& c = g->config;
    // Spelled out as well, since the comparison above would still hold if a default itself were
    // changed.
    EXPECT_TRUE(c.musicEnabled && c.soundsEnabled && c.ghost && !c.fullscreen);
    EXPECT_EQ(c.camera, "centred");
    EXPECT_EQ(c.touchControls, "auto");
    EXPECT_FALSE(g->engine.fullscreen());
}

TEST(SettingsFile, AChangeIsWrittenAndReadBackWithoutTouchingThePlayerRecord) {
    TempDir dir;
    json record;
    {
        TestGame g = Launch{dir}.start();
        // The launch has already written the player record, so it can be taken here, before the
        // settings change, and compared after the second launch.
        record = json::parse(readFile(dir, "playerData.txt"));
        changeSettings(*g, changedEverywhere());
        EXPECT_TRUE(g->engine.fullscreen()) << "the window follows at once";
    }
    EXPECT_EQ(json::parse(readFile(dir, kSettingsFileName)), changedEverywhere().toJson());
    TestGame g = Launch{dir}.start();
    EXPECT_EQ(UserSettings::of(g->config), changedEverywhere());
    EXPECT_TRUE(g->engine.fullscreen());
    EXPECT_EQ(json::parse(readFile(dir, "playerData.txt")), record) << "the player record keeps its fields";
}

TEST(SettingsFile, ADamagedFileIsKeptAsideAndTheDefaultsUsed) {
    const std::string damaged = "{\"musicEnabled\": false, \"cam";
    // The first text breaks off inside a key; the second is valid JSON but a list, not an object.
    // Both count as damaged.
    for (const std::string& text : {damaged, std::string("[1, 2]"), std::string("")}) {
        SCOPED_TRACE(text);
        TempDir dir;
        writeFile(dir, text);
        TestGame g = Launch{dir}.start();
        // Taken once and kept, because a second dump would no longer hold these lines.
        std::string lines = consoleLines(g);
        EXPECT_EQ(UserSettings::of(g->config), UserSettings{});
        EXPECT_TRUE(has(lines, "settings.json could not be read")) << "a console line says so";
        EXPECT_TRUE(has(lines, "kept as settings.json.damaged-1")) << lines;
        EXPECT_EQ(readFile(dir, "settings.json.damaged-1"), text) << "nothing of it is lost";
    }
}

TEST(SettingsFile, ValuesOfTheWrongKindKeepTheirDefaultOnly) {
    struct Case {
        const char* field;
        json value;
    } cases[] = {
        {"musicEnabled", "no"},         {"fullscreen", 1},  {"camera", "sideways"}, {"camera", true},
        {"touchControls", "sometimes"}, {"ghost", nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value.dump());
        TempDir dir;
        // Starting from changed values tells the two outcomes apart: the bad field falls back to
        // its default while the others must still differ from theirs.
        json stored = changedEverywhere().toJson();
        // A null is written into the file as it is, so "ghost" is present with the wrong kind, not
        // missing.
        stored[c.field] = c.value;
        writeFile(dir, stored.dump());
        TestGame g = Launch{dir}.start();
        json expected = changedEverywhere().toJson();
        expected[c.field] = UserSettings{}.toJson()[c.field];
        EXPECT_EQ(UserSettings::of(g->config).toJson(), expected);
        EXPECT_TRUE(has(consoleLines(g), std::string("settings.json: ") + c.field));
    }
}

TEST(SettingsFile, SetWinsOverTheFileForThatRunOnly) {
    TempDir dir;
    writeFile(dir, changedEverywhere().toJson().dump());
    {
        TestGame g =
            Launch{dir, {{"musicEnabled", "true"}, {"camera", "centred"}, {"touchControls", "always"}}}.start();
        EXPECT_TRUE(g->config.musicEnabled);
        EXPECT_EQ(g->config.camera, "centred");
        EXPECT_EQ(g->config.touchControls, "always");
        EXPECT_FALSE(g->config.ghost) << "what --set leaves alone comes from the file";
        // A change on the settings screen writes that one, not the --set values.
        UserSettings next = UserSettings::of(g->config);
        // next also carries the --set values, such as musicEnabled true, but ghost is the one
        // field that differs from the running config.
        next.ghost = true;
        changeSettings(*g, next);
    }
    // The file must still say musicEnabled false and camera look-ahead: writing the whole of next
    // would have made the --set values permanent.
    UserSettings expected = changedEverywhere();
    expected.ghost = true;
    EXPECT_EQ(json::parse(readFile(dir, kSettingsFileName)), expected.toJson());
    // An unknown --set value is refused with a line, and the file's stays out too.
    TestGame g = Launch{dir, {{"camera", "drone"}}}.start();
    EXPECT_EQ(g->config.camera, "centred");
    EXPECT_TRUE(has(consoleLines(g), "camera must be centred or look-ahead"));
}

TEST(SettingsFile, MusicAndSoundsActAtOnce) {
    TempDir dir;
    TestGame g = Launch{dir}.start();
    // Takes a new dump at each call, so it gives the state after the latest change. Channel 10 is
    // the music, 5 the engine and 1 the click.
    auto channel = [&](const char* n) { return g->engine.audio().dump()["channels"][n]; };
    ASSERT_EQ(channel("10")["playing"], true);
    UserSettings s = UserSettings::of(g->config);
    s.musicEnabled = false;
    changeSettings(*g, s);
    EXPECT_EQ(channel("10")["playing"], false) << "the music stops";
    s.musicEnabled = true;
    changeSettings(*g, s);
    EXPECT_EQ(channel("10")["playing"], true) << "and starts again";
    // Started while sounds are still on, so that switching them off has something to silence.
    g->sounds.play(Sound::Engine);
    s.soundsEnabled = false;
    changeSettings(*g, s);
    EXPECT_EQ(channel("5")["playing"], false) << "the engine falls silent";
    // Stopped by hand first, so that a click still playing from before cannot be taken for a new
    // one.
    g->engine.audio().stop(1);
    g->sounds.play(Sound::Click);
    // Written as "not true" so that a channel missing from the dump passes as well as one that is
    // stopped.
    EXPECT_NE(channel("1")["playing"], true) << "no more clicks";
}
