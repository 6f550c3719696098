// The browser backend (the WebAssembly build): the page's canvas is the
// window, the browser's animation frames drive the frame loop, the data
// folder is a copy of the browser's storage (IndexedDB) written back after
// every change, HTTP goes through the browser's fetch (BrowserNet.cpp), and
// sound starts after the player's first gesture, as browsers require.
//
// The page reads the game through four functions (see tools/web/game.html):
//   apexloop_dump()      the same JSON as a headless "dump" ("null" before start)
//   apexloop_page()      the backend's own state: phase, frames, view, sound
//   apexloop_frames()    the frame times since the last call, then forgets them
//   apexloop_find(name)  display objects of a name ("p*": starting so), placed
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Engine.h"

namespace plat {

// A TCP probe the game makes during its start-up: a page cannot wait for an
// answer, so it is asked before the game starts and answered from memory.
struct ProbeTarget {
    std::string host;
    int port = 0;
    long timeoutMs = 1000;
};

struct BrowserStart {
    std::vector<ProbeTarget> probes;
    // Makes the game on the engine and runs its start-up, once the storage has
    // been read and the probes answered. The engine and what this makes live
    // as long as the page.
    std::function<void(Engine&)> startGame;
};

// Opens the canvas, mounts the browser's storage at `options.dataDir` and
// starts the frames; returns at once (the browser runs the rest). False with
// `error` set when the page has nothing to draw on.
bool runBrowser(EngineOptions options, BrowserStart start, std::string& error);

// The probes (BrowserNet.cpp): started before the game, then answered by
// tcpProbe() from what came back.
void startProbe(const std::string& host, int port, long timeoutMs);
bool probesAnswered();

}  // namespace plat
