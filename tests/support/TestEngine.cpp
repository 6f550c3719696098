/*
 * Sets up what the tests run against: a unique temporary folder, a headless engine with a script
 * runner on top, and the real binary run as a child process. Waiting goes through a script line,
 * so a script error fails the test, while frames are stepped on the runner directly.
 */
#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
    // mkdtemp replaces the X's in place, so afterwards the pattern holds the folder's real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "apexloop-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder like " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

TestEngine::TestEngine(plat::EngineOptions options) {
    options.headless = true;
    if (options.dataDir.empty()) options.dataDir = dir.path();
    options.echoLog = false;
    if (options.assetRoot == ".") options.assetRoot = APEX_SOURCE_DIR;
    engine = std::make_unique<plat::Engine>(options);
    script = std::make_unique<plat::ScriptRunner>(*engine, dir.path() + "/dump.jsonl");
}

void TestEngine::wait(double ms) { run("wait " + std::to_string(ms)); }

void TestEngine::frames(int n) {
    for (int i = 0; i < n; ++i) script->frame();
}

void TestEngine::run(const std::string& line) {
    std::string error;
    bool ok = script->run(line, error);
    ASSERT_TRUE(ok) << "script line '" << line << "': " << error;
}

ProcessResult runApexloop(const std::string& args, const std::string& env, int timeoutSeconds) {
    ProcessResult r;
    // The shell splits the arguments, and 2>&1 puts error output into the same text. A child ended
    // by a signal gives status -1.
    std::string cmd =
        env + " timeout " + std::to_string(timeoutSeconds) + " " + std::string(APEX_BINARY) + " " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace testing_support
