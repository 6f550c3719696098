#include "shell/Game.h"

#include <filesystem>

#include "shell/AppSettings.h"
#include "shell/BackKey.h"

namespace apex {

using nlohmann::json;

Game::Game(plat::Engine& e, GameOptions o) : engine(e), registrations(e), options(o), text(e) {}

// Nothing of the game may run once it is gone, whatever the engine does next:
// its scenes, handlers, timers and dump sections go first, while everything
// they use is still there; then the services it holds, its dialogs (closed
// unanswered) and the fader with its tweens.
Game::~Game() {
    engine.onFullscreenChanged = nullptr;
    registrations.removeAll();
    startServices = nullptr;
    engine.alerts().closeAll();
    if (fader) fader->destroy();
}

std::string gamePageUrl(const std::string& dataRoot) {
    std::error_code ec;
    std::filesystem::path root = std::filesystem::absolute(dataRoot, ec);
    if (ec) root = dataRoot;
    return "file://" + (root.lexically_normal() / kGamePage).generic_string();
}

bool Game::savePlayerData() { return engine.store().save(kPlayerRecordName, playerData.toJson()); }

void Game::start() {
    if (started_) return;
    started_ = true;
    // The platform has applied the application settings and offers the
    // advertising client.
    log("start-up: application settings applied (content " + std::to_string(int(app::kCanvasWidth)) + "x" +
        std::to_string(int(app::kCanvasHeight)) + ", " + std::to_string(app::kFramesPerSecond) + " fps)");
    // Configuration.
    config = Config{};
    loadSettings(*this);  // the player's settings first: a --set value wins over them
    std::vector<std::string> errors = config.applyOverrides(engine.settings());
    checkSettingValues(config, errors);
    for (auto& error : errors) log(error);
    if (config.appUrl.empty()) config.appUrl = gamePageUrl(engine.options().assetRoot);
    log("start-up: configuration set");
    // Full screen as set; F11 in the window changes it and the setting with it.
    engine.setFullscreen(config.fullscreen);
    engine.onFullscreenChanged = [this](bool on) {
        if (config.fullscreen == on) return;
        UserSettings next = UserSettings::of(config);
        next.fullscreen = on;
        changeSettings(*this, next);
    };
    // No rewarded video yet, and no racing since an interstitial.
    adverts.start(engine.ads(), config.waitForInterstitial && engine.ads().showsAdverts());
    // The device's bars out of the way.
    engine.hideSystemBars();
    // Sounds: two whole, the music streamed.
    sounds.load();
    log("start-up: sounds loaded");
    // The player record, with the first-run test.
    OpenedRecord opened = openPlayerRecord(engine.store().load(kPlayerRecordName), config.max_missions);
    playerData = opened.data;
    for (auto& line : opened.repairs) log(line);
    log(opened.firstRun ? "start-up: player record created with defaults" : "start-up: player record loaded");
    // Saved on every launch.
    savePlayerData();
    // No garage catalogue until the garage builds it; the dump sections.
    car.clear();
    installDumpSections();
    // The first screen; loading it computes the screen metrics.
    if (registerScreens) registerScreens(*this);
    log("start-up: first screen requested");
    engine.scenes().change("menu");
    // Volumes: the engine channel's, and the whole mix.
    sounds.setVolume(Sound::Engine, 0.6);
    engine.audio().setMasterVolume(1);
    // The online services.
    if (startServices) startServices(*this);
    // The back key.
    installBackKeyHandler();
    // The music; nothing stops or restarts it afterwards.
    sounds.play(Sound::Music);
    log("start-up: done");
}

void Game::installBackKeyHandler() {
    registrations.listener(engine.addKeyListener([this](const plat::KeyEvent& e) { return onKey(*this, e); }));
}

json Game::globalsJson() const {
    json g = config.toJson();
    adverts.addGlobals(g);
    g["car"] = car.size();
    g["fader"] = fader ? json{{"alpha", fader->alpha}} : json(nullptr);
    for (auto& fill : globalsParts_) fill(g);
    json metrics = screen.toJson();
    for (auto& [k, v] : metrics.items()) g[k] = v;
    return g;
}

json Game::screenDump(const std::string& name) const {
    auto it = screenDumps_.find(name);
    if (it == screenDumps_.end() || !engine.scenes().exists(name)) return nullptr;
    return it->second();
}

void Game::installDumpSections() {
    registrations.dumpSection("texts", [this] { return text.dump(); });
    registrations.dumpSection("playerData", [this] { return playerData.toJson(); });
    registrations.dumpSection("globals", [this] { return globalsJson(); });
    registrations.dumpSection("screens", [this] {
        json s = json::object();
        for (auto& [name, fn] : screenDumps_)
            if (engine.scenes().exists(name)) s[name] = fn();
        return s;
    });
}

}  // namespace apex
