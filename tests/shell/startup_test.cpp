// Start-up: its order, the player record on the first and later launches,
// sounds and the screen metrics.
#include <gtest/gtest.h>

#include <fstream>

#include "support/TestGame.h"

using namespace apex;
using nlohmann::json;
using testing_support::TestGame;

namespace {
// The order of the log is kept, so a test can address each step by its index. rfind with position
// 0 matches only at the very start of a line, which leaves out lines that merely mention start-up
// further on.
std::vector<std::string> startupLines(const json& log) {
    std::vector<std::string> out;
    for (auto& l : log)
        if (l.get<std::string>().rfind("start-up:", 0) == 0) out.push_back(l.get<std::string>());
    return out;
}
// Reads the record back from the data folder rather than from the game's memory, so it shows what
// a later launch would find. Text that is not JSON gives a discarded value instead of an
// exception.
json storedRecord(TestGame& g) {
    std::string text, error;
    EXPECT_TRUE(g->engine.files().readText("playerData.txt", text, error)) << error;
    return json::parse(text, nullptr, false);
}
}  // namespace

TEST(Startup, RunsInItsFixedOrder) {
    TestGame g;
    // Taking a dump also takes the log lines, so the log and the state are both read from this
    // one.
    json d = g->engine.dump();
    auto lines = startupLines(d["log"]);
    // An assertion that stops the test, because the indexes up to 5 below need all six lines.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_NE(lines[0].find("application settings"), std::string::npos);
    EXPECT_NE(lines[1].find("configuration"), std::string::npos);
    EXPECT_NE(lines[2].find("sounds loaded"), std::string::npos);
    EXPECT_NE(lines[3].find("player record created with defaults"), std::string::npos);
    EXPECT_NE(lines[4].find("first screen"), std::string::npos);
    EXPECT_EQ(lines[5], "start-up: done");
    EXPECT_EQ(d["scene"], "menu");
    // Volumes and the music as start-up leaves them.
    EXPECT_EQ(d["audio"]["master"], 1.0);
    EXPECT_EQ(d["audio"]["channels"]["5"]["volume"], 0.6);
    EXPECT_EQ(d["audio"]["channels"]["10"]["sound"], "sounds/music.mp3");
    EXPECT_EQ(d["audio"]["channels"]["10"]["loops"], -1);
    EXPECT_EQ(d["globals"]["vungleAvailable"], false);
    EXPECT_EQ(d["globals"]["ads_timer"], 0);
}

TEST(Startup, FirstLaunchStoresExactlyTheDefaultsAndLaterLaunchesKeepChanges) {
    // Declared outside both blocks so that the folder outlives the first game and the second one
    // starts on the files it left.
    testing_support::TempDir dir;
    auto options = TestGame::offlineOptions();
    options.dataDir = dir.path();
    {
        TestGame g(options);
        // Nothing has been changed or saved by the test yet, so start-up itself must have written
        // the file.
        EXPECT_EQ(storedRecord(g), PlayerData::defaults().toJson());
        g->playerData.coins = 4321;
        // 45.3 has no exact binary form: it must come back as the same double and also stand in
        // the file as 45.3, not as a long run of digits.
        g->playerData.best[2] = 45.3;
        // Below -2147483648, so a 32-bit integer anywhere on the way to the file and back would
        // change it.
        g->playerData.ratingTimeMs = -6000000000;
        g->playerData.car[5] = 1;
        g->playerData.chosen = 5;
        g->savePlayerData();
    }
    {
        TestGame g(options);
        EXPECT_EQ(g->playerData.coins, 4321);
        EXPECT_EQ(g->playerData.best[2], 45.3);
        EXPECT_EQ(g->playerData.ratingTimeMs, -6000000000);
        EXPECT_EQ(g->playerData.chosen, 5);
        // Saved again on this launch, unchanged.
        EXPECT_EQ(storedRecord(g), g->playerData.toJson());
        std::string text, error;
        g->engine.files().readText("playerData.txt", text, error);
        EXPECT_NE(text.find("45.3"), std::string::npos);
        EXPECT_NE(text.find("-6000000000"), std::string::npos);
    }
}

TEST(Startup, DamagedAndPartialRecords) {
    testing_support::TempDir dir;
    auto options = TestGame::offlineOptions();
    options.dataDir = dir.path();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // game opens the file.
    std::ofstream(dir.path() + "/playerData.txt") << "{\"musicOn\": true, \"coins\": 12";  // cut off
    {
        TestGame g(options);
        // Nothing is salvaged from a record that does not parse: the coins in the fragment are
        // dropped with the rest.
        EXPECT_EQ(g->playerData, PlayerData::defaults());
        EXPECT_TRUE(std::filesystem::exists(dir.path() + "/playerData.txt.damaged-1"));
        json log = g->engine.dump()["log"];
        bool said = false;
        for (auto& l : log) said |= l.get<std::string>().find("playerData.txt") != std::string::npos;
        EXPECT_TRUE(said);
    }
    // This record is valid JSON, so it is mended field by field: coins 900 is kept, chosen 12
    // comes back as 1, and the missing best table is filled with its default of 99999.
    json partial = PlayerData::defaults().toJson();
    partial["coins"] = 900;
    partial["chosen"] = 12;
    partial.erase("best");
    std::ofstream(dir.path() + "/playerData.txt", std::ios::trunc) << partial.dump();
    {
        TestGame g(options);
        EXPECT_EQ(g->playerData.coins, 900);
        EXPECT_EQ(g->playerData.chosen, 1);
        EXPECT_EQ(g->playerData.best[1], 99999);
    }
}

TEST(Startup, SoundEffectsOffLeaveTheMusicPlaying) {
    auto options = TestGame::offlineOptions();
    options.settings["soundsEnabled"] = "false";
    TestGame g(options);
    g->sounds.play(Sound::Click);
    g->sounds.play(Sound::Engine);
    json audio = g->engine.audio().dump();
    // The channel may be absent or merely not playing. Checking contains first also keeps
    // operator[] from adding an empty entry.
    EXPECT_FALSE(audio["channels"].contains("1") && audio["channels"]["1"]["playing"] == true);
    EXPECT_FALSE(audio["channels"]["5"].value("playing", false));
    EXPECT_EQ(audio["channels"]["10"]["playing"], true);

    // The counterpart with default settings: the same click reaches channel 1, so the silence
    // above comes from the setting.
    TestGame on;
    on->sounds.play(Sound::Click);
    EXPECT_EQ(on->engine.audio().dump()["channels"]["1"]["sound"], "sounds/click.mp3");
}

TEST(Startup, ScreenMetricsIncludeTheLetterboxBands) {
    // The 1280x720 content is scaled by the smaller of the two ratios and the rest is split
    // evenly. For 2560x1080 the ratios are 2 and 1.5, so the width is 2560 / 1.5 = 1706.67 units
    // and the left edge lies at -213.33.
    struct Case {
        int w, h;
        double left, top, width, height;
    } cases[] = {
        {1280, 720, 0, 0, 1280, 720},
        {1600, 720, -160, 0, 1600, 720},  // wider: bands left and right
        {1280, 960, 0, -120, 1280, 960},  // taller: bands above and below
        {2560, 1080, -(2560.0 / 1.5 - 1280) / 2, 0, 2560.0 / 1.5, 720},
    };
    for (auto c : cases) {
        auto options = TestGame::offlineOptions();
        options.screenWidth = c.w;
        options.screenHeight = c.h;
        TestGame g(options);
        auto& m = g->screen;
        EXPECT_DOUBLE_EQ(m.screenLeft, c.left) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(m.screenTop, c.top);
        EXPECT_DOUBLE_EQ(m.screenWidth, c.width);
        EXPECT_DOUBLE_EQ(m.screenHeight, c.height);
        // Right and bottom are edges in content units, not sizes: at 1600x720 the right edge is
        // -160 + 1600 = 1440.
        EXPECT_DOUBLE_EQ(m.screenRight, c.left + c.width);
        EXPECT_DOUBLE_EQ(m.screenBottom, c.top + c.height);
        // Equal bands on both sides leave the centre where it was, whatever the window's shape.
        EXPECT_DOUBLE_EQ(m.centerX, 640);
        EXPECT_DOUBLE_EQ(m.centerY, 360);
    }
}

TEST(Config, OverridesByNameAndBadValuesSaySo) {
    auto options = TestGame::offlineOptions();
    options.settings["coins_modifier"] = "2";
    options.settings["adsAdmob"] = "false";
    options.settings["max_missions"] = "12";  // more tracks than the best-time table holds
    // A bad value does not stop start-up or the overrides beside it; the interval read from this
    // name stays at 140000.
    options.settings["g_ad_timer"] = "soon";
    options.settings["publisher"] = "test";
    TestGame g(options);
    EXPECT_EQ(g->config.coins_modifier, 2);
    EXPECT_FALSE(g->config.adsAdmob);
    // Out of range means back to 5, not clamped to the upper limit of 10.
    EXPECT_EQ(g->config.max_missions, 5);
    EXPECT_EQ(g->config.interstitialIntervalMs, 140000);
    EXPECT_EQ(g->config.publisher, "test");
    // The whole log becomes one string, so each message can be searched for without knowing its
    // line.
    std::string log = g->engine.dump()["log"].dump();
    EXPECT_NE(log.find("g_ad_timer=soon: not a number"), std::string::npos) << log;
    EXPECT_NE(log.find("max_missions must be 1 to 10"), std::string::npos) << log;
}
