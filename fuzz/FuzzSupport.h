// What every fuzz target shares: a scratch folder of its own, a quiet
// headless engine, and a check that stops the run loudly when a property
// of the game does not hold (libFuzzer then keeps the input that broke it).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "platform/Engine.h"

namespace fuzz {

// A folder of this process, in memory where the machine has it (saves sync
// every file they write), removed at exit.
inline const std::string& scratch() {
    // Never destroyed: the exit handler below still needs it.
    static const std::string* dir = [] {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        auto* made = new std::string((base / "apexloop-fuzz-XXXXXX").string());
        if (!::mkdtemp(made->data())) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratch(), ignored);
        });
        return made;
    }();
    return *dir;
}

// Empties a folder (the scratch folder's sub-folder for one input).
inline void emptyFolder(const std::string& dir) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
}

inline void write(const std::string& path, std::string_view content) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (!content.empty()) std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

inline std::string read(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

inline std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    return names;
}

// A property that must hold: its failure is a finding, like a crash.
#define FUZZ_CHECK(cond, what)                                                 \
    do {                                                                       \
        if (!(cond)) {                                                         \
            std::fprintf(stderr, "fuzz check failed: %s (%s)\n", what, #cond); \
            std::abort();                                                      \
        }                                                                      \
    } while (0)

// A headless engine with the shipped assets, no console output and no
// runtime-error dialogs.
inline plat::EngineOptions quietEngine(const std::string& dataDir) {
    plat::EngineOptions o;
    o.headless = true;
    o.dataDir = dataDir;
    o.assetRoot = APEX_SOURCE_DIR;
    o.echoLog = false;
    o.showRuntimeErrors = false;
    return o;
}

}  // namespace fuzz
