// A fresh game on a fresh headless engine. Screens default to blank stand-ins
// so a test can bring in only the screens it is about.
#pragma once

#include <functional>
#include <memory>

#include "shell/Game.h"
#include "shell/Screens.h"
#include "support/TestEngine.h"

namespace testing_support {

struct TestGame {
    TestEngine t;
    std::unique_ptr<apex::Game> game;

    // `screens` registers the screens; null registers stand-ins for all five.
    explicit TestGame(plat::EngineOptions options = offlineOptions(),
                      std::function<void(apex::Game&)> screens = nullptr, bool start = true)
        : t(std::move(options)) {
        game = std::make_unique<apex::Game>(*t.engine);
        game->registerScreens = screens ? std::move(screens) : standIns;
        if (start) game->start();
    }
    apex::Game& operator*() { return *game; }
    apex::Game* operator->() { return game.get(); }

    static void standIns(apex::Game& g) {
        for (const char* name : {"menu", "menu2", "tracks", "garage", "play"})
            apex::addScreen(g, name, [](apex::Game&) { return std::make_unique<apex::StandInScene>(); });
    }
    // No network at all: the probe and the profile backend go to a closed
    // port on this machine.
    static plat::EngineOptions offlineOptions() {
        plat::EngineOptions o;
        o.settings["probeHost"] = "127.0.0.1";
        o.settings["probePort"] = "9";
        o.settings["backendBaseUrl"] = "http://127.0.0.1:9/";
        return o;
    }
    static std::string offlineFlags() {
        return "--set probeHost=127.0.0.1 --set probePort=9 --set "
               "backendBaseUrl=http://127.0.0.1:9/";
    }
};

}  // namespace testing_support
