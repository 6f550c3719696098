// The program's folder and the player's default data folder are found
// without SDL, so a headless run does not load it: the answers must be the
// ones SDL itself gives, and a headless race must not load SDL after all.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/ProgramFolders.h"
#include "support/TestEngine.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Sets or clears an environment variable for the test's length.
class EnvironmentSetting {
public:
    EnvironmentSetting(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~EnvironmentSetting() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string sdlAnswer(char* text) {
    std::string s = text ? text : "";
    SDL_free(text);
    return s;
}

struct PrefCase {
    const char* what;
    std::optional<std::string> xdg, home;  // below the test's folder; nullopt = unset
};

const PrefCase kPrefCases[] = {
    {"XDG_DATA_HOME", "xdg", "home"},
    {"XDG_DATA_HOME ending in a slash", "xdg/", "home"},
    {"HOME when XDG_DATA_HOME is unset", std::nullopt, "home"},
    {"HOME ending in a slash", std::nullopt, "home/"},
    {"neither", std::nullopt, std::nullopt},
};

}  // namespace

TEST(ProgramFolders, PlayerFolderIsTheOneSdlGivesAndIsMadeForThePlayerAlone) {
    for (const PrefCase& c : kPrefCases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        auto under = [&](const std::optional<std::string>& p) {
            return p ? std::optional<std::string>(tmp.path() + "/" + *p) : std::nullopt;
        };
        EnvironmentSetting xdg("XDG_DATA_HOME", under(c.xdg)), home("HOME", under(c.home));
        const std::string ours = plat::userDataFolder("ApexLoop", "apexloop");
        EXPECT_EQ(ours, sdlAnswer(SDL_GetPrefPath("ApexLoop", "apexloop")));
        if (!c.xdg && !c.home) {
            EXPECT_EQ(ours, "");
            continue;
        }
        ASSERT_FALSE(ours.empty());
        EXPECT_EQ(ours.back(), '/');
        struct stat st {};
        ASSERT_EQ(stat(ours.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

TEST(ProgramFolders, ProgramFolderIsTheOneSdlGives) {
    const std::string ours = plat::programFolder();
    EXPECT_EQ(ours, sdlAnswer(SDL_GetBasePath()));
    EXPECT_TRUE(fs::exists(ours + fs::path(fs::read_symlink("/proc/self/exe")).filename().string()));
}

// SDL and the hundred libraries it is linked to cost a headless start-up
// most of its time: they are loaded by a shot, never by a race.
TEST(Program, HeadlessRaceLoadsNoSdlAndAShotDoes) {
    TempDir d;
    const std::string common = "--headless --data-dir " + d.path() +
                               " --set probeHost=127.0.0.1 --set probePort=9 --set backendBaseUrl=http://127.0.0.1:9/";
    auto race = runApexloop(common + " --autopilot --set track=5", "LD_DEBUG=libs");
    EXPECT_EQ(race.status, 0) << race.out;
    EXPECT_NE(race.out.find("race result:"), std::string::npos) << race.out;
    EXPECT_EQ(race.out.find("libSDL2"), std::string::npos) << "a headless race loaded SDL";

    std::ofstream(d.path() + "/shot.txt") << "shot " << d.path() << "/title.png\n";
    auto shot = runApexloop(common + " --script " + d.path() + "/shot.txt", "LD_DEBUG=libs");
    EXPECT_EQ(shot.status, 0) << shot.out;
    EXPECT_TRUE(fs::exists(d.path() + "/title.png")) << shot.out;
    EXPECT_NE(shot.out.find("libSDL2"), std::string::npos) << "the check would not see SDL loaded";
}
