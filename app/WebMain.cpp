// Apex Loop in a browser: the program of app/main.cpp on the browser backend.
// The page turns its address into the command line (?autopilot,
// ?set=NAME=VALUE, ?simulator; see tools/web/game.html); main() returns at
// once and the browser's animation frames run the game from then on.
#include <iostream>

#include "app/AllScreens.h"
#include "online/ServiceStartup.h"
#include "platform/Backend.h"
#include "platform/Browser.h"
#include "platform/DataRoot.h"
#include "shell/Config.h"
#include "shell/Game.h"

int main(int argc, char** argv) {
    plat::CommandLine cl = plat::parseCommandLine(argc, argv);
    if (!cl.error.empty()) {
        std::cerr << "apexloop: " << cl.error << std::endl;
        return 2;
    }
    apex::GameOptions gameOptions;
    for (auto& flag : cl.extra) {
        if (flag == "--autopilot")
            gameOptions.autopilot = true;
        else {
            std::cerr << "apexloop: unknown option " << flag << std::endl;
            return 2;
        }
    }
    plat::DataRoot data = plat::findDataRoot(cl.dataRoot, argv[0]);
    if (!data.error.empty()) {
        std::cerr << "apexloop: " << data.error << std::endl;
        return 4;
    }
    cl.engine.assetRoot = data.folder;

    // The internet probe the services make at start-up, to the host the
    // configuration names (errors in the values are reported by the game).
    apex::Config config;
    config.applyOverrides(plat::Settings(cl.engine.settings));
    plat::BrowserStart start;
    start.probes.push_back({config.probeHost, config.probePort, apex::OnlineServices::kProbeTimeoutMs});
    start.startGame = [gameOptions](plat::Engine& engine) {
        // The page never ends: the game and its services stay.
        auto* game = new apex::Game(engine, gameOptions);
        game->registerScreens = apex::registerAllScreens;
        apex::installOnlineServices(*game);
        game->start();
    };
    std::string error;
    if (!plat::runBrowser(cl.engine, std::move(start), error)) {
        std::cerr << "apexloop: the page has nothing to draw on (" << error << ")" << std::endl;
        return 3;
    }
    return 0;
}
