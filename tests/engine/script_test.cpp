// The headless script driver and the dump, through the real program.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "support/TestEngine.h"

using namespace testing_support;

namespace {
// The stream is a temporary, so the file is flushed and closed at the end of that statement,
// before the path is returned and a program started on it.
std::string write(const TempDir& d, const std::string& name, const std::string& text) {
    std::string p = d.path() + "/" + name;
    std::ofstream(p) << text;
    return p;
}
// Each line of the file is parsed as one JSON document, in the order written. A file that cannot
// be opened gives an empty vector, so callers check the size before indexing, and a malformed line
// makes the parser throw, which fails the test.
std::vector<nlohmann::json> readDumps(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) out.push_back(nlohmann::json::parse(line));
    return out;
}
}  // namespace

TEST(Script, RunsTapsTouchesWaitsAndDumps) {
    TempDir d;
    std::string script = write(d, "s.txt",
                               "# comment line\n"
                               "wait 1000\n"
                               "tap 640 360\n"
                               "touch began 10 10 2\n"
                               "touch ended 10 10 2\n"
                               "key back down\n"
                               "frames 3\n"
                               "dump\n");
    // The probe and the backend both point at port 9 of the local machine, so the run does not
    // depend on an outside server.
    auto r =
        runApexloop("--headless --data-dir " + d.path() + " --script " + script + " --dump " + d.path() +
                    "/dump.jsonl --set probeHost=127.0.0.1 --set probePort=9 --set backendBaseUrl=http://127.0.0.1:9/");
    ASSERT_EQ(r.status, 0) << r.out;
    auto dumps = readDumps(d.path() + "/dump.jsonl");
    ASSERT_EQ(dumps.size(), 1u);
    auto& j = dumps[0];
    // The wait of 1000 ms is 60 frames at 60 a second and "frames 3" adds three, so the dump comes
    // at frame 63, or 1050 ms. The tap, touch and key lines must add no time of their own for this
    // to hold.
    EXPECT_NEAR(j["t"].get<double>(), 63 * 1000.0 / 60.0, 1e-6);
    for (const char* key : {"t", "scene", "texts", "alert", "playerData", "globals", "race", "log", "audio", "ads",
                            "push", "http", "displayObjects"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j["playerData"]["coins"], 0);
}

TEST(Script, ErrorsNameTheLine) {
    TempDir d;
    struct Case {
        std::string line, expect;
    } cases[] = {
        {"jump 3", "unknown command 'jump'"},
        {"wait soon", "wait needs milliseconds"},
        {"touch sideways 1 2", "unknown touch phase"},
        {"alert 1", "no alert is open"},
        {"key back sideways", "key phase"},
        {"push notify \"abc", "word 3 opens a quote that is never closed"},
        {"tap \"640 360", "word 2 opens a quote that is never closed"},
        {"push ids p1 \"token\\", "word 4 opens a quote that is never closed"},
        // Printing a message's data takes a stack frame per level.
        {"push notify hi {\"actionSelected\": " + std::string(60000, '[') + std::string(60000, ']') + "}",
         "nested deeper than 64 levels"},
    };
    for (auto& c : cases) {
        std::string script = write(d, "bad.txt", "wait 10\n" + c.line + "\n");
        auto r = runApexloop("--headless --data-dir " + d.path() + " --script " + script +
                             " --set probeHost=127.0.0.1 --set probePort=9 --set backendBaseUrl=http://127.0.0.1:9/");
        EXPECT_NE(r.status, 0) << c.line;
        EXPECT_NE(r.out.find("line 2"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.expect), std::string::npos) << r.out;
    }
}

// Numbers in script lines: what a hand-written script may hold, and what it
// may not (each refused with the command's own message).
TEST(Script, NumbersReadAsWrittenByHand) {
    struct Case {
        std::string line;
        // The accepted times are whole numbers of frames, so no rounding enters the comparison:
        // 150 ms is 9 frames, 100 ms is 6 and 3 frames are 50 ms.
        double advancesMs;    // virtual time the line runs, when accepted
        std::string refusal;  // empty: accepted
    } cases[] = {
        {"wait 150", 150, ""},
        {"wait 1.5e2", 150, ""},
        {"wait +100", 100, ""},
        {"wait 0x64", 100, ""},
        {"wait \" 100\"", 100, ""},  // a quoted word with a space before the digits
        {"frames 3", 50, ""},
        {"frames +3", 50, ""},
        {"wait 100ms", 0, "wait needs milliseconds"},
        {"wait -5", 0, "wait needs milliseconds"},
        {"wait +-5", 0, "wait needs milliseconds"},
        {"wait --5", 0, "wait needs milliseconds"},
        {"wait 0x-5", 0, "wait needs milliseconds"},
        {"wait inf", 0, "wait needs milliseconds"},
        {"wait 1e400", 0, "wait needs milliseconds"},
        {"wait 1e-320", 0, "wait needs milliseconds"},  // below the normal doubles: out of range
        {"wait \"100 \"", 0, "wait needs milliseconds"},
        {"frames 2.5", 0, "frames needs a count"},
        {"frames 0x3", 0, "frames needs a count"},
        {"frames 2147483648", 0, "frames needs a count"},
        {"tap 640 y", 0, "tap needs X Y"},
        {"touch began 1 2 two", 0, "touch id must be a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A new engine for each case keeps the clock and state of one line from reaching the next.
        TestEngine t;
        double before = t.script->virtualNow();
        std::string error;
        bool ok = t.script->run(c.line, error);
        if (c.refusal.empty()) {
            EXPECT_TRUE(ok) << error;
            EXPECT_NEAR(t.script->virtualNow() - before, c.advancesMs, 1e-6);
        } else {
            EXPECT_FALSE(ok);
            // The driver is called directly here, and its error must be the bare message, compared
            // whole and not searched for as in the program's output.
            EXPECT_EQ(error, c.refusal);
            // Compared exactly, since a refused line must not run even one frame.
            EXPECT_EQ(t.script->virtualNow(), before);
        }
    }
}

TEST(Script, ShotWritesAPicture) {
    TempDir d;
    std::string png = d.path() + "/shot.png";
    std::string script = write(d, "s.txt", "wait 600\nshot " + png + "\n");
    auto r = runApexloop("--headless --screen 640x360 --data-dir " + d.path() + " --script " + script +
                         " --set probeHost=127.0.0.1 --set probePort=9 --set backendBaseUrl=http://127.0.0.1:9/");
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream f(png, std::ios::binary);
    ASSERT_TRUE(f.good());
    char sig[8];
    f.read(sig, 8);
    // A PNG file starts with the byte 0x89 followed by the letters "PNG", so the three characters
    // are taken from the second byte on.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

TEST(Program, WithoutADisplayNamesTheHeadlessMode) {
    TempDir d;
    auto r = runApexloop("--data-dir " + d.path(), "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", 20);
    // 124 is the status the timeout command gives when it has to stop a program, so any other
    // status means the program ended by itself within the limit.
    ASSERT_NE(r.status, 124) << "the program kept running without a display";
    EXPECT_NE(r.out.find("--headless"), std::string::npos) << r.out;
}
