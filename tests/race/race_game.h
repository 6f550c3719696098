// A fresh game on a headless engine with the real race screen and blank
// stand-ins for the others, racing on the small fixture circuit of
// tests/fixtures/race (copied as level1 to level5, so every race index has a
// track). Frames can be run on the script's clock or at chosen time stamps.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "race/Contacts.h"
#include "race/Opponent.h"
#include "race/RaceScene.h"
#include "race/Registration.h"
#include "shell/Game.h"
#include "shell/Screens.h"
#include "support/TestGame.h"

namespace race_test {

using apex::race::Race;
using apex::race::RaceState;
using nlohmann::json;
using Settings = std::map<std::string, std::string>;

inline std::string fixturePath() { return std::string(APEX_SOURCE_DIR) + "/tests/fixtures/race/level1.json"; }

inline json fixtureTrack() {
    std::ifstream f(fixturePath());
    return json::parse(f);
}

// Removes the object of that name from the named layer of a track description.
inline void removeObject(json& track, const std::string& layer, const std::string& name) {
    for (auto& l : track["layers"])
        if (l["name"] == layer) {
            auto& objs = l["objects"];
            for (auto it = objs.begin(); it != objs.end(); ++it)
                if ((*it)["name"] == name) {
                    objs.erase(it);
                    return;
                }
        }
}

// Who drives the player's car: the test, the autopilot in every race entered,
// or the autopilot's own run of races that --autopilot starts.
enum class Pilot { Test, Autopilot, Run };

struct RaceGame {
    testing_support::TempDir tracks;  // the five tracks of this game
    testing_support::TestGame g;
    double now = 0;  // time stamp of the last frame run by step()

    explicit RaceGame(std::map<std::string, std::string> settings = {}, Pilot pilot = Pilot::Test,
                      apex::GameOptions gameOptions = {})
        : g(options(std::move(settings)), screens, false) {
        writeTracks([](int, json&) {});
        g.game->options = gameOptions;
        g.game->options.autopilot = pilot == Pilot::Run;
        g.game->start();
        g.game->options.autopilot = pilot != Pilot::Test;
        // The title screen makes the fader; the stand-in does not.
        auto& d = g.t.engine->display();
        g.game->fader = d.makeRect(640, 360, 1280, 720);
        g.game->fader->fill = {0, 0, 0, 1};
        g.game->fader->alpha = 0;
    }

    static plat::EngineOptions options(const std::map<std::string, std::string>& settings) {
        plat::EngineOptions o = testing_support::TestGame::offlineOptions();
        for (auto& [k, v] : settings) o.settings[k] = v;
        return o;
    }
    static void screens(apex::Game& game) {
        for (const char* name : {"menu", "menu2", "tracks", "garage"})
            apex::addScreen(game, name, [](apex::Game&) { return std::make_unique<apex::StandInScene>(); });
        apex::registerRaceScreen(game);
    }

    // The five tracks, each the fixture, changed by `edit` (track number, description).
    template <class Edit>
    void writeTracks(Edit edit) {
        const std::string& dir = tracks.path();
        for (int n = 1; n <= 5; ++n) {
            json t = fixtureTrack();
            t["name"] = "level" + std::to_string(n);
            edit(n, t);
            std::ofstream(dir + "/level" + std::to_string(n) + ".json") << t.dump(1);
        }
        levels::LevelLoader::setTracksFolder(g.t.engine->settings(), dir);
    }
    void writeTrackText(int n, const std::string& text) {
        std::ofstream(tracks.path() + "/level" + std::to_string(n) + ".json") << text;
    }

    apex::Game& game() { return *g.game; }
    plat::Engine& engine() { return *g.t.engine; }
    apex::PlayerData& record() { return g.game->playerData; }

    void select(int track, int tier, int car) {
        record().selectedTrack = track;
        record().difficulty = tier;
        record().chosen = car;
    }
    // Enters the race at the current time stamp.
    void enter() {
        engine().scenes().change("play");
        ASSERT_EQ(engine().scenes().currentName(), "play");
    }
    apex::race::PlayScene* scene() { return dynamic_cast<apex::race::PlayScene*>(engine().scenes().find("play")); }
    Race& race() { return scene()->race(); }
    RaceState& st() { return race().st; }
    // The race's phase as the dump names it; set as the race's own rules would.
    std::string state() { return apex::race::toString(race().phase()); }
    void setState(apex::race::RacePhase phase) { race().setPhase(phase); }
    // An input line of the script (touch, tap, key, alert); frames run by step().
    void run(const std::string& line) { g.t.run(line); }

    // One frame, `dt` ms after the last one this helper ran.
    void step(double dt) {
        now += dt;
        engine().runFrame(now);
    }
    void steps(int n, double dt) {
        for (int i = 0; i < n; ++i) step(dt);
    }
    // Frames of 1000/60 ms until the race runs (at most 5 s).
    void untilPlaying() {
        for (int i = 0; i < 300 && state() != "playing"; ++i) step(1000.0 / 60);
        ASSERT_EQ(state(), "playing");
    }
    void enterAndStart() {
        enter();
        untilPlaying();
    }

    // Track objects by layer and name.
    levels::TrackObject* object(const std::string& layer, const std::string& name) {
        return race().loadedTrack->findObject(layer, name);
    }
    // Where the player's car stands on the track, as the track description counts.
    std::pair<double, double> carOnTrack() {
        auto& r = race();
        return {r.playerCar->x() - (r.worldGroup->x() - game().screen.centerX),
                r.playerCar->y() - (r.worldGroup->y() - game().screen.centerY)};
    }

    // A crossing of the finish line that counts, by the player's car or the
    // opponent's: the car comes to the line from before it, driving on, with
    // the unlock line crossed since its last counted crossing. The car stands
    // where it stood before afterwards, at its old speed.
    void countedCrossing(bool opponent = false) {
        Race& r = race();
        plat::DisplayObject& car = opponent ? *r.opponentCar : *r.playerCar;
        double& speed = opponent ? st().opponentSpeed : st().carSpeed;
        (opponent ? st().opponentCrossings : st().playerCrossings).passedUnlock = true;
        const double x = car.x(), y = car.y(), rotation = car.rotation(), v = speed;
        const auto d = r.finishDirection;
        car.setPosition(r.finishLine->x() - 150 * d.x, r.finishLine->y() - 150 * d.y);
        car.setRotation(apex::race::bearing(d.x, d.y));
        speed = 100;
        auto* finish = object("objects", "finish");
        for (auto phase : {plat::ContactPhase::Began, plat::ContactPhase::Ended}) {
            if (opponent)
                apex::race::onOpponentContact(r, phase, finish);
            else
                apex::race::onPlayerContact(r, phase, finish);
        }
        car.setPosition(x, y);
        car.setRotation(rotation);
        speed = v;
    }

    json texts() { return game().text.dump(); }
    // The shown text with these characters, or null.
    json text(const std::string& s) {
        for (auto& t : texts())
            if (t["text"] == s) return t;
        return nullptr;
    }
    json alert() { return engine().alerts().dump(); }
    std::vector<std::string> log() { return engine().dump()["log"].get<std::vector<std::string>>(); }
};

}  // namespace race_test
