// The two backends behind the engine, and the command line they share.
//
//   apexloop [--headless] [--data-dir DIR] [--script FILE] [--dump FILE]
//            [--set NAME=VALUE]... [--simulator] [--screen WxH] [--data-root DIR] [game flags]
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"

namespace plat {

struct CommandLine {
    EngineOptions engine;
    std::string script;              // headless: script file ("" = none)
    std::string dumpPath;            // headless: dump file ("" = standard output)
    std::string dataRoot;            // the game's pictures, sounds and tracks ("" = look for them)
    std::vector<std::string> extra;  // flags the platform does not know, for the game
    std::string error;               // non-empty: bad command line
};

// Parses the flags; the data folder defaults to the player's own
// ApexLoop/apexloop folder (userDataFolder).
CommandLine parseCommandLine(int argc, char** argv);

class Window;  // defined by the window backend (Window.cpp)
struct WindowDeleter {
    void operator()(Window* window) const;  // defined in Window.cpp
};
using WindowPtr = std::unique_ptr<Window, WindowDeleter>;
// Opens the window (1280×720, resizable) before the game starts; null with
// `error` set when no display is available.
WindowPtr openWindow(EngineOptions& options, std::string& error);
// Runs frames at 60 per second until the program is asked to end.
int runWindow(Window& window, Engine& engine);
void closeWindow(WindowPtr& window);

// Runs the script on the virtual clock (1000/60 ms per frame); exit status 0
// at the end of the script, non-zero with a message naming the line on error.
int runHeadless(Engine& engine, const std::string& scriptPath, const std::string& dumpPath);

// One script line, for tests that drive the engine directly. False with
// `error` set on a bad line.
class ScriptRunner {
public:
    ScriptRunner(Engine& engine, std::string dumpPath);
    bool run(const std::string& line, std::string& error);
    void frame();  // one frame on the virtual clock
    double virtualNow() const;

private:
    bool runLine(const std::string& line, std::string& error);
    Engine& engine_;
    std::string dumpPath_;
    long frame_ = 0;
};

}  // namespace plat
