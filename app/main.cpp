// Apex Loop: the program. Opens the window (or runs headless), builds the
// engine and the game, and runs start-up.
#include <iostream>

#include "app/AllScreens.h"
#include "online/ServiceStartup.h"
#include "platform/Backend.h"
#include "platform/DataRoot.h"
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

    plat::WindowPtr window;
    if (!cl.engine.headless) {
        std::string error;
        window = plat::openWindow(cl.engine, error);
        if (!window) {
            std::cerr << "apexloop: no display available (" << error
                      << "); run 'apexloop --headless' for the headless mode" << std::endl;
            return 3;
        }
    }

    int status;
    {
        plat::Engine engine(cl.engine);
        apex::Game game(engine, gameOptions);
        game.registerScreens = apex::registerAllScreens;
        auto services = apex::installOnlineServices(game);
        game.start();
        status = window ? plat::runWindow(*window, engine) : plat::runHeadless(engine, cl.script, cl.dumpPath);
    }
    if (window) plat::closeWindow(window);
    return status;
}
