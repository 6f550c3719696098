// Finding the pictures, sounds and tracks: installed, in a build tree, or
// where the player says; and a clear message naming every folder looked at
// when they are nowhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/DataRoot.h"
#include "support/ParamNames.h"
#include "support/TestEngine.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Builds small folder trees in a temporary folder and checks which one plat::findDataRoot picks,
// then starts the real program to see that the option takes effect there. A Case row names the
// folders to create, the search to run and either the folder expected or texts the error must
// hold. Names in a row are relative, and the test body joins them to the temporary folder before
// the search. The two Program tests judge a run by its exit status and by what its output holds or
// lacks.
struct Case {
    std::string what;
    std::vector<std::string> full;     // folders holding the whole game data
    std::vector<std::string> partial;  // folders holding Images/chars/ and levels/ only
    plat::DataRootSearch search;       // folders relative to the test's temporary folder
    std::string expect;                // folder found ("" = none)
    std::vector<std::string> inError;  // texts the message must hold
};

// The four strings of a search stand for flag, env, programDir and sourceDir, in that order.
// Expected texts such as "/usr/bin (no Images/chars/)" start at a slash because the temporary
// folder in front of them differs from run to run.
const Case kCases[] = {
    {"installed copy before the source tree",
     {"usr/share/apexloop", "src"},
     {},
     {"", "", "usr/bin", "src"},
     "usr/share/apexloop",
     {}},
    {"build folder inside the source tree", {"src"}, {}, {"", "", "src/build", ""}, "src", {}},
    {"data beside the program", {"game"}, {}, {"", "", "game", "src"}, "game", {}},
    {"source tree as the last resort", {"src"}, {"usr/share/apexloop"}, {"", "", "usr/bin", "src"}, "src", {}},
    {"flag wins over everything",
     {"mine", "env", "usr/share/apexloop"},
     {},
     {"mine", "env", "usr/bin", ""},
     "mine",
     {}},
    {"environment wins over the search", {"env", "usr/share/apexloop"}, {}, {"", "env", "usr/bin", ""}, "env", {}},
    {"flag to a folder without sounds is an error, not a fallback",
     {"usr/share/apexloop"},
     {"mine"},
     {"mine", "", "usr/bin", ""},
     "",
     {"--data-root", "/mine", "no sounds/"}},
    {"flag to a missing folder", {"src"}, {}, {"nowhere", "", "", "src"}, "", {"/nowhere", "no such folder"}},
    {"environment to an empty folder",
     {"src"},
     {},
     {"", "src/build", "", "src"},
     "",
     {"APEX_ASSETS", "no such folder"}},
    {"nothing anywhere names every folder tried",
     {},
     {"usr/share/apexloop"},
     {"", "", "usr/bin", "src"},
     "",
     {"/usr/share/apexloop (no sounds/)", "/usr/bin (no Images/chars/)", "/usr (no Images/chars/)",
      "/src (no such folder)", "--data-root"}},
    {"program folder unknown", {}, {}, {"", "", "", ""}, "", {"unknown"}},
};

class FindDataRoot : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(FindDataRoot, TakesTheFirstFolderThatHoldsTheData) {
    const Case& c = GetParam();
    TempDir tmp;
    fs::path base = tmp.path();
    // The folders made here stay empty, so rows that expect to find one show that having the three
    // subfolders is enough, with no file in them.
    for (auto& d : c.full)
        for (const char* sub : {"Images/chars", "sounds", "levels"}) fs::create_directories(base / d / sub);
    // Without sounds/ a folder must not count. In the "last resort" row usr/share/apexloop is
    // passed over for this and src is taken.
    for (auto& d : c.partial)
        for (const char* sub : {"Images/chars", "levels"}) fs::create_directories(base / d / sub);
    // Made for all rows, so the message can say "/usr/bin (no Images/chars/)" rather than "no such
    // folder".
    fs::create_directories(base / "usr/bin");
    // An empty name must stay empty, meaning not given: joined to base it would become the
    // temporary folder itself, a real place to search.
    auto at = [&](const std::string& rel) { return rel.empty() ? rel : (base / rel).string(); };
    plat::DataRootSearch s{at(c.search.flag), at(c.search.env), at(c.search.programDir), at(c.search.sourceDir)};

    plat::DataRoot r = plat::findDataRoot(s);
    if (!c.expect.empty()) {
        EXPECT_EQ(r.folder, (base / c.expect).string());
        EXPECT_EQ(r.error, "");
    } else {
        EXPECT_EQ(r.folder, "");
        // Stops here on an empty message, since the text searches below would just repeat that
        // failure.
        ASSERT_NE(r.error, "");
        for (auto& text : c.inError) EXPECT_NE(r.error.find(text), std::string::npos) << text << " in: " << r.error;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FindDataRoot, ::testing::ValuesIn(kCases), byWhat);

// The program folder is given as "bin/", with a trailing slash, and is never created. The data in
// share/apexloop beside it must still be found, and the path returned must show no trace of the
// step through bin.
TEST(FindDataRoot, FolderIsAbsoluteAndWithoutDotDot) {
    TempDir tmp;
    fs::path base = tmp.path();
    for (const char* sub : {"Images/chars", "sounds", "levels"}) fs::create_directories(base / "share/apexloop" / sub);
    plat::DataRoot r = plat::findDataRoot(plat::DataRootSearch{"", "", (base / "bin/").string(), ""});
    EXPECT_EQ(r.folder, (base / "share/apexloop").string());
}

TEST(Program, DataRootWithoutDataNamesTheFolderAndStops) {
    TempDir d;
    // The folder "nothing" is not created, so the given root cannot be used and the run must end
    // with status 4 before any race result is printed.
    auto r = runApexloop("--headless --autopilot --data-dir " + d.path() + " --data-root " + d.path() + "/nothing");
    EXPECT_EQ(r.status, 4) << r.out;
    EXPECT_NE(r.out.find(d.path() + "/nothing"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("race result:"), std::string::npos) << r.out;

    // The option comes last with no word after it. That is a command line error with its own
    // status, 2 rather than 4.
    r = runApexloop("--headless --data-root");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("--data-root needs a value"), std::string::npos) << r.out;
}

// Exit status 0 is not taken as proof by itself: the output is also searched for "could not load".
// Both network settings point at this machine, port 9.
TEST(Program, DataRootGivenIsWhereTheGameLoadsFrom) {
    TempDir d;
    std::ofstream(d.path() + "/s.txt") << "wait 1500\n";
    auto r =
        runApexloop("--headless --data-dir " + d.path() + " --data-root " + APEX_SOURCE_DIR + " --script " + d.path() +
                    "/s.txt --set probeHost=127.0.0.1 --set probePort=9 "
                    "--set backendBaseUrl=http://127.0.0.1:9/");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("could not load"), std::string::npos) << r.out;
}
