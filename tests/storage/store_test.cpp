// Named records kept as JSON files in the data folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/Storage.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Reads the whole file as raw bytes, so the comparisons below see exactly what was written. A file
// that can't be opened gives an empty string, the same result as an empty file.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held. The stream is a temporary, so it is flushed and closed at the end
// of the statement and the content is there for the load that follows.
void put(const std::string& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// One data folder; `reopen` starts over as a new launch would.
class StoreTest : public ::testing::Test {
protected:
    testing_support::TempDir tmp;
    std::vector<std::string> log;
    std::unique_ptr<plat::Files> files;
    std::unique_ptr<plat::Store> store;

    void SetUp() override { reopen(); }
    // The old store goes before the Files object it was built on, and the new pair is then built
    // in the opposite order. The folder and the log carry over, so records survive a reopen and a
    // test sees the lines from both launches.
    void reopen() {
        auto fn = [this](const std::string& line) { log.push_back(line); };
        store.reset();
        files = std::make_unique<plat::Files>(tmp.path(), fn);
        store = std::make_unique<plat::Store>(*files, fn);
    }
    std::string path(const std::string& name) const { return files->path(name); }
};

TEST_F(StoreTest, NeverSavedGivesAnEmptyRecordQuietly) {
    json r = store->load("playerData.txt");
    EXPECT_TRUE(r.is_object());
    EXPECT_TRUE(r.empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(StoreTest, RecordComesBackInANewLaunch) {
    // The values cover each JSON kind a record may hold: a flag, integers, an array mixing a
    // fraction with whole numbers, and a string whose quotes, backslash and two-byte UTF-8 letter
    // must pass through escaping.
    json record = {{"musicOn", true},  {"coins", 1250},
                   {"chosen", 3},      {"best", {83.7, 99999, 99999}},
                   {"car", {1, 0, 1}}, {"name", "J\xc3\xbcrgen \"the\" \\fast"}};
    ASSERT_TRUE(store->save("playerData.txt", record));
    reopen();
    EXPECT_EQ(store->load("playerData.txt"), record);
    EXPECT_TRUE(log.empty());
}

TEST_F(StoreTest, NumbersComeBackExactly) {
    const double values[] = {45.3, 0.1, 99999, -6000000000.0, 1e-7, 250000, 83.7, -0.5, 1e300};
    for (double v : values) {
        SCOPED_TRACE(v);
        ASSERT_TRUE(store->save("n.txt", json{{"v", v}}));
        reopen();
        json back = store->load("n.txt")["v"];
        ASSERT_TRUE(back.is_number());
        EXPECT_EQ(back.get<double>(), v);
        if (v == static_cast<double>(static_cast<std::int64_t>(v))) {
            // Whole numbers are kept as integers, written without a fraction.
            EXPECT_TRUE(back.is_number_integer()) << slurp(path("n.txt"));
            EXPECT_EQ(back.get<std::int64_t>(), static_cast<std::int64_t>(v));
        }
    }
    ASSERT_TRUE(store->save("n.txt", json{{"ratetime", std::int64_t{-6000000000}}}));
    // Compares the text itself: compact, without spaces, and with the whole number written out in
    // full even though it is beyond 32 bits.
    EXPECT_EQ(slurp(path("n.txt")), "{\"ratetime\":-6000000000}");
    ASSERT_TRUE(store->save("n.txt", json{{"best", 45.3}}));
    EXPECT_EQ(slurp(path("n.txt")), "{\"best\":45.3}");
}

TEST_F(StoreTest, LeftoverOfACrashedWriteDoesNotTouchTheRecord) {
    ASSERT_TRUE(store->save("playerData.txt", json{{"coins", 40}}));
    // A write that died half-way leaves only its temporary file.
    put(path("playerData.txt") + ".tmp-99999", "{\"coins\": 99");
    reopen();
    EXPECT_EQ(store->load("playerData.txt"), (json{{"coins", 40}}));
    // The record is saved again while the leftover still lies beside it; that save must succeed,
    // and the last check expects it to have removed the leftover.
    EXPECT_TRUE(store->save("playerData.txt", json{{"coins", 41}}));
    reopen();
    EXPECT_EQ(store->load("playerData.txt"), (json{{"coins", 41}}));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(fs::exists(path("playerData.txt") + ".tmp-99999")) << "the next save took the leftover away";
}

TEST_F(StoreTest, FailedSaveKeepsTheOldRecordAndSaysSo) {
    ASSERT_TRUE(store->save("playerData.txt", json{{"coins", 40}}));
    // A directory standing under the temporary name, which ends in this process's id, makes the
    // write fail with "Is a directory". The record's own file isn't touched.
    fs::create_directory(path("playerData.txt") + ".tmp-" + std::to_string(::getpid()));
    EXPECT_FALSE(store->save("playerData.txt", json{{"coins", 0}}));
    // ASSERT rather than EXPECT, because the next line indexes the log.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "playerData.txt could not be saved (Is a directory)");
    reopen();
    EXPECT_EQ(store->load("playerData.txt"), (json{{"coins", 40}}));
}

TEST_F(StoreTest, DamagedFileIsMovedAsideAndTheRecordStartsAfresh) {
    struct Case {
        const char* what;
        std::string content;
        std::string reason;
    };
    // Byte positions count from 1 and point at where parsing stopped. The cut off text has 11
    // characters, so its unexpected end is byte 12, and the empty file ends at byte 1.
    const Case cases[] = {
        {"garbage", "coins=40", "not valid JSON at byte 1"},
        {"cut off", "{\"coins\": 4", "not valid JSON at byte 12"},
        {"empty", "", "not valid JSON at byte 1"},
        {"array", "[1, 2]", "not a JSON object"},
        {"number", "40", "not a JSON object"},
        // Numbers beyond a double are refused by the parser in its own way.
        {"coins too large", "{\"musicOn\": true, \"coins\": 1e400}", "a number out of range"},
        {"rating time too small", "{\"musicOn\": true, \"ratetime\": -1e400}", "a number out of range"},
    };
    // The cases share one folder and earlier damaged files stay in it, so the expected suffix
    // rises by one with each case, from damaged-1 to damaged-7.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        log.clear();
        put(path("playerData.txt"), c.content);
        json r = store->load("playerData.txt");
        EXPECT_EQ(r, json::object());
        std::string aside = "playerData.txt.damaged-" + std::to_string(n);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0],
                  "playerData.txt could not be read (" + c.reason + "); kept as " + aside + ", starting afresh");
        EXPECT_FALSE(fs::exists(path("playerData.txt")));
        EXPECT_EQ(slurp(path(aside)), c.content);
        // Next launch: simply never saved.
        log.clear();
        EXPECT_EQ(store->load("playerData.txt"), json::object());
        EXPECT_TRUE(log.empty());
    }
}

TEST_F(StoreTest, UnreadableFileIsMovedAsideWithThePlatformsReason) {
    // A directory in the record's place can be moved like a file but not read, which brings out
    // the platform's own error text. Moving it aside frees the name, so the save below works.
    fs::create_directory(path("playerData.txt"));
    EXPECT_EQ(store->load("playerData.txt"), json::object());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0],
              "playerData.txt could not be read (Is a directory); kept as playerData.txt.damaged-1, starting afresh");
    EXPECT_TRUE(store->save("playerData.txt", json{{"coins", 1}}));
    EXPECT_EQ(store->load("playerData.txt"), (json{{"coins", 1}}));
}

}  // namespace
