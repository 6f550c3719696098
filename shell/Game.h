// The game's shared state and start-up. Every screen, the race and the
// services reach the shared values through this one context, by the names the
// game uses for them (playerData, raceTimeSinceInterstitialMs, gameState, ...).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "shell/BitmapText.h"
#include "shell/Config.h"
#include "shell/PlayerRecord.h"
#include "shell/ScreenMetrics.h"

namespace apex {

struct GameOptions {
    bool autopilot = false;  // the race drives the player's car itself
    std::string recordFile;  // --record: every race's recording is written here
    std::string replayFile;  // --replay: the recorded race to play back
};

// One car of the garage's catalogue.
struct CatalogueCar {
    plat::Obj picture;
    int acc = 1, spd = 1, brk = 1;
    long long cost = 0;
};

class Game {
public:
    Game(plat::Engine& engine, GameOptions options = {});
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Start-up, in its fixed order. Runs once.
    void start();

    plat::Engine& engine;
    GameOptions options;
    Config config;
    PlayerData playerData;
    ScreenMetrics screen;
    BitmapText text;

    // Globals shared by the screens.
    plat::SoundId sndEngine = 0, sndClick = 0, sndMusic = 0;
    std::vector<CatalogueCar> car;  // filled by the garage, cars 1..11 at 0..10
    bool vungleAvailable = false;
    double raceTimeSinceInterstitialMs = 0;
    bool tarnixInitialized = false;
    std::string gameState;  // race state: "waiting", "playing", "paused"
    plat::Obj fader;        // created by the title screen, kept for the whole run

    // Plays a sound effect when sound effects are on.
    void playSound(plat::SoundId sound, int channel, int loops);
    bool savePlayerData();
    void displayText(const std::string& s, GlyphSlot& slot, double x, double y, const TextOptions& o = {}) {
        text.displayText(s, slot, x, y, o);
    }
    void removeText(GlyphSlot& slot) { text.removeText(slot); }
    void log(const std::string& line) { engine.log(line); }

    // Where the later parts plug in: the screens, the service start-up, and
    // extra sections of the headless dump.
    std::function<void(Game&)> registerScreens;
    std::function<void(Game&)> startServices;
    // Dump sections that screens fill while they are shown (key: screen name).
    std::map<std::string, std::function<nlohmann::json()>> screenDumps;
    std::function<nlohmann::json()> raceDump;

    nlohmann::json globalsJson() const;

private:
    void installBackKeyHandler();
    void installDumpSections();
    bool started_ = false;
};

// Numbers of the audio channels.
constexpr int kClickChannel = 1;
constexpr int kEngineChannel = 5;
constexpr int kMusicChannel = 10;

}  // namespace apex
