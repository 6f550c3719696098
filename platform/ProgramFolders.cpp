/*
 * Finds the program's own folder and a folder for the player's files, on Linux from /proc and the
 * environment, elsewhere by asking SDL. Both functions answer with an empty string on failure, so
 * a caller has to test for that before adding a file name. The two preprocessor branches define
 * the same pair of functions and must keep the same results: a path ending in '/'.
 */
#include "platform/ProgramFolders.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>
#else
#include <SDL.h>
#endif

namespace plat {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)

namespace {

// The target of a symbolic link, however long; empty when it is none.
std::string linkTarget(const char* path) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink(path, buffer.data(), buffer.size());
        if (n < 0) return {};
        // readlink neither ends the text with a zero nor reports that it was cut short. A full
        // buffer may therefore hold only part of the path, and the loop tries again with 512
        // bytes, 1024 and so on.
        if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

// An environment variable; unset and empty alike give null.
const char* environment(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

}  // namespace

std::string programFolder() {
    std::string exe = linkTarget("/proc/self/exe");
    if (exe.empty()) exe = linkTarget(("/proc/" + std::to_string(getpid()) + "/exe").c_str());
    const auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

// With HOME=/home/u, no XDG_DATA_HOME, org "o" and app "a" the result is
// /home/u/.local/share/o/a/. A null or empty org leaves its level out; app must not be null.
std::string userDataFolder(const char* org, const char* app) {
    const char* xdg = environment("XDG_DATA_HOME");
    const char* home = environment("HOME");
    if (!xdg && !home) return {};
    std::string folder = xdg ? xdg : home;
    if (folder.back() != '/') folder += '/';
    if (!xdg) folder += ".local/share/";
    if (org && *org) folder += std::string(org) + '/';
    folder += std::string(app) + '/';
    // Every folder on the way, as `mkdir -p` would, readable by the player alone.
    for (std::size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
        if (mkdir(folder.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) return {};
    return folder;
}

#else

namespace {
std::string taken(char* sdlText) {
    // SDL's text is copied before it is freed; null, its sign of failure, becomes an empty string.
    std::string s = sdlText ? sdlText : "";
    SDL_free(sdlText);
    return s;
}
}  // namespace

std::string programFolder() { return taken(SDL_GetBasePath()); }
std::string userDataFolder(const char* org, const char* app) { return taken(SDL_GetPrefPath(org, app)); }

#endif

}  // namespace plat
