// A fresh headless engine per test, with its own temporary data folder.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Backend.h"
#include "platform/Engine.h"

namespace testing_support {

// A unique empty folder under the system temp dir, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct TestEngine {
    TempDir dir;
    std::unique_ptr<plat::Engine> engine;
    std::unique_ptr<plat::ScriptRunner> script;

    explicit TestEngine(plat::EngineOptions options = {});
    plat::Engine& operator*() { return *engine; }
    plat::Engine* operator->() { return engine.get(); }
    // Runs frames on the virtual clock until `ms` more milliseconds have passed.
    void wait(double ms);
    void frames(int n);
    // Runs one script line; fails the test on a script error.
    void run(const std::string& line);
};

// Runs the apexloop binary with arguments; gives its exit status and output.
struct ProcessResult {
    int status = -1;
    std::string out;
};
// `env` is put before the command (e.g. "env -u DISPLAY"); every run is
// bounded by a time-out so that a hang fails the test instead of the suite.
ProcessResult runApexloop(const std::string& args, const std::string& env = "", int timeoutSeconds = 120);

}  // namespace testing_support
