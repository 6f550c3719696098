// Apex Loop: the program. Opens the window (or runs headless), builds the
// engine and the game, and runs start-up.
#include <iostream>

#include "app/AllScreens.h"
#include "online/ServiceStartup.h"
#include "platform/Backend.h"
#include "platform/DataRoot.h"
#include "shell/Game.h"

// Returns 2 for a bad command line, 4 when the data folder lookup fails, 3 when no window opens,
// and otherwise the status of the run loop.
int main(int argc, char** argv) {
    plat::CommandLine cl = plat::parseCommandLine(argc, argv);
    if (!cl.error.empty()) {
        std::cerr << "apexloop: " << cl.error << std::endl;
        return 2;
    }
    apex::GameOptions gameOptions;
    for (std::size_t i = 0; i < cl.extra.size(); ++i) {
        const std::string& flag = cl.extra[i];
        if (flag == "--autopilot" || flag == "--autodrive") {
            // After --autopilot, autopilotRun is true, so a later --autodrive compares true with
            // false and is refused; repeating the same flag passes.
            if (gameOptions.autopilot && gameOptions.autopilotRun != (flag == "--autopilot")) {
                std::cerr << "apexloop: --autopilot and --autodrive cannot be used together" << std::endl;
                return 2;
            }
            gameOptions.autopilot = true;
            gameOptions.autopilotRun = flag == "--autopilot";
        } else if (flag == "--record" || flag == "--replay") {
            // A recorded race: written from every race, or played back.
            if (i + 1 >= cl.extra.size()) {
                std::cerr << "apexloop: " << flag << " needs a file" << std::endl;
                return 2;
            }
            (flag == "--record" ? gameOptions.recordFile : gameOptions.replayFile) = cl.extra[++i];
        } else {
            std::cerr << "apexloop: unknown option " << flag << std::endl;
            return 2;
        }
    }
    // Checked after the loop, so the order of --replay and the driving flag does not matter.
    if (gameOptions.autopilot && !gameOptions.replayFile.empty()) {
        std::cerr << "apexloop: --replay plays a recorded race; it cannot be driven by "
                  << (gameOptions.autopilotRun ? "--autopilot" : "--autodrive") << std::endl;
        return 2;
    }
    plat::DataRoot data = plat::findDataRoot(cl.dataRoot, argv[0]);
    if (!data.error.empty()) {
        std::cerr << "apexloop: " << data.error << std::endl;
        return 4;
    }
    cl.engine.assetRoot = data.folder;

    // Stays null in headless mode; the choice of run loop and the closing below depend on that.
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

    // Declared outside the block so that it outlives the engine and the game. Leaving the block
    // destroys the game first, then the engine it refers to, both while the window is still open.
    int status;
    {
        plat::Engine engine(cl.engine);
        apex::Game game(engine, gameOptions);
        game.registerScreens = apex::registerAllScreens;
        apex::installOnlineServices(game);
        game.start();
        // The script and the dump path are used only by the headless run.
        status = window ? plat::runWindow(*window, engine) : plat::runHeadless(engine, cl.script, cl.dumpPath);
    }
    if (window) plat::closeWindow(window);
    return status;
}
