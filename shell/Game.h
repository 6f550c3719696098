// The game's start-up and what every screen, the race and the services share:
// the configuration, the player record, the screen metrics, the bitmap text,
// the sounds and the advert pacing (each behind its own interface). What
// belongs to one part lives with it: the race's phase with the race
// (race/RaceSession.h), the backend client's start with the services.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Registrations.h"
#include "shell/Adverts.h"
#include "shell/BitmapText.h"
#include "shell/Config.h"
#include "shell/PlayerRecord.h"
#include "shell/ScreenMetrics.h"
#include "shell/Settings.h"
#include "shell/Sounds.h"

namespace apex {

struct GameOptions {
    bool autopilot = false;  // the race drives the player's car itself
    // With the autopilot: true goes straight into its run of races and ends
    // the program after them (--autopilot); false leaves the menus to the
    // player and only drives the car in every race entered (--autodrive).
    bool autopilotRun = true;
    std::string recordFile;  // --record: every race's recording is written here
    std::string replayFile;  // --replay: the recorded race to play back
};

// One car of the garage's catalogue.
struct CatalogueCar {
    plat::Obj picture;
    int acc = 1, spd = 1, brk = 1;
    long long cost = 0;
};

// The game's own page, installed with its pictures and sounds: how to play,
// the credits and the licences. Its address for a data folder.
inline constexpr const char* kGamePage = "docs/player/index.html";
std::string gamePageUrl(const std::string& dataRoot);

class Game {
public:
    Game(plat::Engine& engine, GameOptions options = {});
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Start-up, in its fixed order. Runs once.
    void start();

    plat::Engine& engine;
    // What the game and its screens registered with the engine; all of it
    // goes when the game does, the engine staying.
    plat::Registrations registrations;
    GameOptions options;
    Config config;
    PlayerData playerData;
    UserSettings settings;  // as the settings file holds them (a --set value is in config only)
    ScreenMetrics screen;
    BitmapText text;
    Sounds sounds{engine.audio(), config};
    AdvertPacing adverts;

    // Globals shared by the screens.
    std::vector<CatalogueCar> car;  // filled by the garage, cars 1..11 at 0..10
    plat::Obj fader;                // created by the title screen, kept for the whole run

    bool savePlayerData();
    void displayText(std::string_view s, GlyphSlot& slot, double x, double y, const TextOptions& o = {}) {
        text.displayText(s, slot, x, y, o);
    }
    void removeText(GlyphSlot& slot) { text.removeText(slot); }
    void log(const std::string& line) { engine.log(line); }

    // Where the later parts plug in: the screens and the service start-up.
    std::function<void(Game&)> registerScreens;
    std::function<void(Game&)> startServices;

    // The headless dump. The game's own sections are "texts", "playerData",
    // "globals" and "screens"; other owners add theirs to the engine (the
    // race "race", the services "online"). Values of "globals" that belong to
    // another part come from it (the race's phase, the backend client's start).
    void addGlobals(std::function<void(nlohmann::json&)> fill) { globalsParts_.push_back(std::move(fill)); }
    // A screen's part of "screens", shown while the screen exists.
    void addScreenDump(const std::string& name, std::function<nlohmann::json()> fn) {
        screenDumps_[name] = std::move(fn);
    }
    void removeScreenDump(const std::string& name) { screenDumps_.erase(name); }
    // That part now; null when the screen does not exist.
    nlohmann::json screenDump(const std::string& name) const;
    nlohmann::json globalsJson() const;

private:
    void installBackKeyHandler();
    void installDumpSections();
    bool started_ = false;
    std::vector<std::function<void(nlohmann::json&)>> globalsParts_;
    std::map<std::string, std::function<nlohmann::json()>> screenDumps_;
};

}  // namespace apex
