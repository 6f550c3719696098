/*
 * Picks the folder the game reads its data from by testing candidate directories in order and
 * stopping at the first with the required subfolders. The overload taking argv0 gathers the inputs
 * from the environment and the executable's place, then hands them to the overload that does the
 * search. Rejected folders are kept with the reason, so a failed search can say where it looked.
 * Failure is reported through a non-empty error and an empty folder.
 */
#include "platform/DataRoot.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/ProgramFolders.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

// Why `dir` is not a data folder ("" when it is one).
std::string whatIsMissing(const fs::path& dir) {
    // With an error_code the directory tests do not throw: a folder that cannot be examined counts
    // as missing.
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return "no such folder";
    for (const char* sub : {"Images/chars", "sounds", "levels"})
        if (!fs::is_directory(dir / sub, ec)) return std::string("no ") + sub + "/";
    return "";
}

std::string normal(const std::string& dir) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(dir), ec);
    if (ec) p = dir;
    // Makes different spellings of one folder compare equal in the duplicate check:
    // "/opt/game/bin/.." becomes "/opt/game/", and the loop below takes off the last slash. A lone
    // "/" stays. The work is on the text alone, so symbolic links are not resolved.
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string listTried(const std::vector<std::string>& tried) {
    std::string out;
    for (auto& t : tried) out += (out.empty() ? "" : ", ") + t;
    return out;
}

}  // namespace

DataRoot findDataRoot(const DataRootSearch& search) {
    DataRoot result;
    std::vector<std::string> seen;
    std::string lastMissing;
    auto attempt = [&](const std::string& dir) {
        std::string folder = normal(dir);
        for (auto& s : seen)
            if (s == folder) return false;
        // Recorded before the test, so that the error for a named folder can quote its normal form
        // through seen.back().
        seen.push_back(folder);
        lastMissing = whatIsMissing(folder);
        if (lastMissing.empty()) {
            result.folder = folder;
            return true;
        }
        result.tried.push_back(folder + " (" + lastMissing + ")");
        return false;
    };

    // A folder named by the player is the only one looked at: quietly taking
    // another would hide the mistake.
    for (auto [given, name] : {std::pair{&search.flag, "--data-root"}, std::pair{&search.env, "APEX_ASSETS"}}) {
        if (given->empty()) continue;
        if (!attempt(*given))
            result.error = std::string(name) + " " + seen.back() + " holds no game data: " + lastMissing +
                           " (it needs Images/chars/, sounds/ and levels/)";
        // Reached on success and failure alike, so a non-empty flag means the environment's folder
        // is not looked at.
        return result;
    }

    std::vector<std::string> candidates;
    if (!search.programDir.empty()) {
        fs::path program(search.programDir);
        candidates.push_back((program / ".." / "share" / "apexloop").string());
        candidates.push_back(program.string());
        candidates.push_back((program / "..").string());
    }
    if (!search.sourceDir.empty()) candidates.push_back(search.sourceDir);
    for (auto& c : candidates)
        if (attempt(c)) return result;

    result.error =
        "no game data (Images/chars/, sounds/ and levels/) found; looked in: " +
        (result.tried.empty() ? std::string("nowhere (the program's folder is unknown)") : listTried(result.tried)) +
        "; name the folder with --data-root DIR";
    return result;
}

DataRoot findDataRoot(const std::string& flag, const char* argv0) {
    DataRootSearch search;
    search.flag = flag;
    if (const char* env = std::getenv("APEX_ASSETS")) search.env = env;
    search.programDir = programFolder();
    // A bare "apexloop" was found through PATH and says nothing about its folder. With a slash,
    // "build/apexloop" started from /src gives /src/build.
    if (search.programDir.empty() && argv0 && std::string(argv0).find('/') != std::string::npos) {
        std::error_code ec;
        search.programDir = fs::absolute(argv0, ec).parent_path().string();
    }
#ifndef APEX_NO_SOURCE_DATA
    search.sourceDir = APEX_SOURCE_DIR;
#endif
    return findDataRoot(search);
}

}  // namespace plat
