// The fifteen races driven by the autopilot, with the slowest and the fastest
// car, end exactly as they always have: same outcome, same time to the tenth,
// same coins. Any change to the race rules, the physics, the tracks or the
// camera that moves a single car shows here first.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/TestEngine.h"
#include "support/TestGame.h"

using namespace testing_support;

namespace {

struct KnownResult {
    int track = 0, tier = 0, car = 0;
    std::string line;
    std::string name;
    friend void PrintTo(const KnownResult& k, std::ostream* os) { *os << k.name; }
};

std::vector<KnownResult> knownResults() {
    std::ifstream in(std::string(APEX_SOURCE_DIR) + "/tests/fixtures/race/autopilot_results.txt");
    std::vector<KnownResult> out;
    std::regex form(R"(race result: track=(\d+) tier=(\d+) car=(\d+) .*)");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, form)) continue;
        KnownResult k{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), line, ""};
        k.name = "track" + m[1].str() + "_tier" + m[2].str() + "_car" + m[3].str();
        out.push_back(k);
    }
    return out;
}

// The camera only moves the picture: with the look-ahead view every race
// ends with the same line as with the centred one.
struct Case {
    KnownResult known;
    std::string camera;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.known.name << "_" << c.camera; }
};

std::vector<Case> casesWithBothCameras() {
    std::vector<Case> out;
    for (const KnownResult& k : knownResults())
        for (const char* camera : {"centred", "look-ahead"}) out.push_back({k, camera});
    return out;
}

class AutopilotResults : public testing::TestWithParam<Case> {};

TEST_P(AutopilotResults, RaceEndsAsItAlwaysHas) {
    const KnownResult& k = GetParam().known;
    TempDir data;
    ProcessResult r =
        runApexloop("--headless --autopilot --data-dir " + data.path() + " --set track=" + std::to_string(k.track) +
                    " --set tier=" + std::to_string(k.tier) + " --set car=" + std::to_string(k.car) +
                    " --set camera=" + GetParam().camera + " " + TestGame::offlineFlags());
    EXPECT_EQ(r.status, 0) << r.out;
    std::smatch m;
    std::regex line("race result: [^\n]*");
    ASSERT_TRUE(std::regex_search(r.out, m, line)) << r.out;
    EXPECT_EQ(m.str(), k.line);
}

INSTANTIATE_TEST_SUITE_P(Tracks, AutopilotResults, testing::ValuesIn(casesWithBothCameras()), [](const auto& c) {
    std::string camera = c.param.camera == "centred" ? "centred" : "lookahead";
    return c.param.known.name + "_" + camera;
});

TEST(AutopilotResultsTable, HoldsEveryRaceWithBothCars) { EXPECT_EQ(knownResults().size(), 30u); }

}  // namespace
