// A fresh game with the real menu screens on a headless engine, driven the
// way a player would: taps at the places of the controls, keys, waits.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "app/AllScreens.h"
#include "screens/Layout.h"
#include "shell/Game.h"
#include "shell/NumberFormat.h"
#include "shell/Screens.h"
#include "support/TestGame.h"

namespace menus_test {

using nlohmann::json;

// Where the controls are, in content units, as the screens place them (the
// screen is 1280 × 720, without bands).
struct Point {
    double x, y;
};
namespace at {
constexpr double kCentreX = 640, kCentreY = 360, kBottom = 720;
constexpr Point centre(apex::layout::Offset o) { return {kCentreX + o.dx, kCentreY + o.dy}; }
constexpr Point tierButton(int tier) {
    return {kCentreX + apex::layout::kFirstTier.dx,
            kCentreY + apex::layout::kFirstTier.dy + apex::layout::kTierStep * (tier - 1)};
}
constexpr Point anywhere{300, 200};  // on no control of any screen
constexpr Point race = centre(apex::layout::kRaceButton), garage = centre(apex::layout::kGarageButton);
constexpr Point credits{kCentreX, kBottom - apex::layout::kCreditsFromBottom},
    records{kCentreX, kCentreY - apex::layout::kRecordsAboveCentre};
constexpr Point tracksBack = centre(apex::layout::kTracksBack), go = centre(apex::layout::kForwardButton);
constexpr Point left = centre(apex::layout::kLeftArrow), right = centre(apex::layout::kRightArrow);
constexpr Point tier[4] = {{0, 0}, tierButton(1), tierButton(2), tierButton(3)};
constexpr Point garageBack = centre(apex::layout::kGarageBack), buy = centre(apex::layout::kForwardButton),
                drive = centre(apex::layout::kForwardButton);
}  // namespace at

struct Menus {
    testing_support::TestGame g;

    // Configuration values set as with --set NAME=VALUE.
    using Settings = std::initializer_list<std::pair<const std::string, std::string>>;
    explicit Menus(Settings settings = {}) : g(options(settings), apex::registerAllScreens) {}
    // With the online services too (push, profile, game network), started by `services`.
    Menus(Settings settings, const std::function<void(apex::Game&)>& services)
        : g(options(settings), apex::registerAllScreens, false) {
        services(*g.game);
        g.game->start();
    }

    static plat::EngineOptions options(Settings settings) {
        plat::EngineOptions o = testing_support::TestGame::offlineOptions();
        for (auto& [k, v] : settings) o.settings[k] = v;
        return o;
    }

    apex::Game& game() { return *g.game; }
    plat::Engine& engine() { return *g.t.engine; }
    apex::PlayerData& record() { return g.game->playerData; }

    void wait(double ms) { g.t.wait(ms); }
    void frames(int n) { g.t.frames(n); }
    void run(const std::string& line) { g.t.run(line); }
    void tap(Point p) { run("tap " + std::to_string(p.x) + " " + std::to_string(p.y)); }
    // A key pressed and released.
    void key(const std::string& name) {
        run("key " + name + " down");
        run("key " + name + " up");
    }
    std::string scene() { return engine().scenes().currentName(); }

    // The screen's own section of the dump, null when the screen does not exist.
    json screen(const std::string& name) { return game().screenDump(name); }
    // Texts on the display, in the order written.
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (auto& t : game().text.dump()) out.push_back(t["text"]);
        return out;
    }
    // The main menu's texts, with the record's coins and races won.
    std::vector<std::string> mainMenuTexts() {
        int won = 0;
        for (int r = 2; r <= 16; ++r) won += record().unlockedRaces[r] == 1 ? 1 : 0;
        return {"credits",
                "records",
                "settings",
                "help",
                "coins: " + apex::formatNumber(double(record().coins)),
                "races won: " + std::to_string(won) + " / 15"};
    }
    bool showsText(const std::string& s) {
        for (auto& t : texts())
            if (t == s) return true;
        return false;
    }
    json alert() { return engine().alerts().dump(); }
    json adsCalls() { return engine().ads().takeCalls(); }
    static int countCalls(const json& calls, const std::string& call, const std::string& kind = "") {
        int n = 0;
        for (auto& c : calls)
            if (c["call"] == call && (kind.empty() || c.value("kind", "") == kind)) ++n;
        return n;
    }

    // Whether a click has sounded since the last question (channel 1 is then
    // stopped, so the next click shows again).
    bool clickHeard() {
        json ch = engine().audio().dump()["channels"];
        bool heard = ch.contains("1") && ch["1"]["playing"] == true && ch["1"]["sound"] == "sounds/click.mp3";
        engine().audio().stop(1);
        return heard;
    }

    // The control at a point (the top-most object that takes taps there).
    plat::Obj controlAt(Point p) {
        std::vector<plat::Obj> hits;
        engine().display().hitList(p.x, p.y, hits);
        return hits.empty() ? nullptr : hits.front();
    }

    // The record as stored.
    json stored() {
        std::string text, error;
        EXPECT_TRUE(engine().files().readText("playerData.txt", text, error)) << error;
        return json::parse(text, nullptr, false);
    }

    // Through the title screen to the main menu, its fades finished.
    void toMainMenu() {
        if (game().adverts.waitingForInterstitial()) run("ads ready admob");
        wait(600);
        tap(at::anywhere);
        wait(900);
        ASSERT_EQ(scene(), "menu2");
    }
    void toTracks() {
        if (scene() != "menu2") toMainMenu();
        tap(at::race);
        wait(900);
        ASSERT_EQ(scene(), "tracks");
        clickHeard();
    }
    void toGarage() {
        if (scene() != "menu2") toMainMenu();
        tap(at::garage);
        wait(1500);
        ASSERT_EQ(scene(), "garage");
        clickHeard();
    }
};

}  // namespace menus_test
