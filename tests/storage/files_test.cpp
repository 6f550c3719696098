// Plain files in the data folder: reading, crash-safe writing, moving aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Storage.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const std::string& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

std::string tempName(const plat::Files& files, const std::string& name) {
    return files.path(name) + ".tmp-" + std::to_string(::getpid());
}

class FilesTest : public ::testing::Test {
protected:
    testing_support::TempDir tmp;
    std::vector<std::string> log;
    plat::Files files{tmp.path(), [this](const std::string& line) { log.push_back(line); }};
};

TEST(Files, CreatesAMissingDataFolder) {
    testing_support::TempDir tmp;
    std::string dir = tmp.path() + "/docs/apexloop";
    plat::Files files(dir, nullptr);
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(files.path("UserProfile.txt"), dir + "/UserProfile.txt");
    std::string error;
    EXPECT_TRUE(files.writeText("a.txt", "x", error)) << error;
}

TEST_F(FilesTest, ReadingAMissingFileGivesThePlatformsReason) {
    std::string out = "stale", error;
    EXPECT_FALSE(files.exists("nothing.txt"));
    EXPECT_FALSE(files.readText("nothing.txt", out, error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_EQ(out, "");
}

TEST_F(FilesTest, ReadingAFolderFails) {
    fs::create_directory(files.path("folder"));
    std::string out, error;
    EXPECT_FALSE(files.readText("folder", out, error));
    EXPECT_EQ(error, "Is a directory");
}

TEST_F(FilesTest, WrittenTextReadsBackWholeAndReplacesTheOld) {
    const std::string contents[] = {"first version, rather long\n", "", std::string("a\0b\xc3\xa4\n", 6), "short"};
    for (const auto& content : contents) {
        std::string error, out;
        ASSERT_TRUE(files.writeText("UserProfile.txt", content, error)) << error;
        ASSERT_TRUE(files.readText("UserProfile.txt", out, error)) << error;
        EXPECT_EQ(out, content);
        EXPECT_TRUE(files.exists("UserProfile.txt"));
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(tmp.path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"UserProfile.txt"}) << "no temporary file is left behind";
}

TEST_F(FilesTest, FailedWriteLeavesTheOldFileIntact) {
    struct Case {
        const char* what;
        std::function<bool()> breakIt;  // false: cannot be simulated here
    };
    const Case cases[] = {
        {"temporary name taken by a folder", [&] { return fs::create_directory(tempName(files, "record.txt")); }},
        {"read-only folder",
         [&] {
             ::chmod(tmp.path().c_str(), 0555);
             // Whoever may write anyway (root) cannot see this failure.
             return ::access(tmp.path().c_str(), W_OK) != 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        ASSERT_TRUE(files.writeText("record.txt", "old content", error)) << error;
        if (!c.breakIt()) {
            ::chmod(tmp.path().c_str(), 0755);
            continue;
        }
        EXPECT_FALSE(files.writeText("record.txt", "new content", error));
        EXPECT_FALSE(error.empty());
        ::chmod(tmp.path().c_str(), 0755);
        EXPECT_EQ(slurp(files.path("record.txt")), "old content");
        fs::remove_all(tempName(files, "record.txt"));
    }
}

TEST_F(FilesTest, WritingOverAFolderFails) {
    fs::create_directory(files.path("record.txt"));
    std::string error;
    EXPECT_FALSE(files.writeText("record.txt", "x", error));
    EXPECT_EQ(error, "Is a directory");
    EXPECT_TRUE(fs::is_directory(files.path("record.txt")));
    EXPECT_FALSE(fs::exists(tempName(files, "record.txt")));
}

TEST_F(FilesTest, MoveAsideTakesTheNextFreeNumber) {
    put(files.path("playerData.txt"), "one");
    EXPECT_EQ(files.moveAside("playerData.txt"), "playerData.txt.damaged-1");
    put(files.path("playerData.txt"), "two");
    EXPECT_EQ(files.moveAside("playerData.txt"), "playerData.txt.damaged-2");
    EXPECT_FALSE(files.exists("playerData.txt"));
    EXPECT_EQ(slurp(files.path("playerData.txt.damaged-1")), "one");
    EXPECT_EQ(slurp(files.path("playerData.txt.damaged-2")), "two");
}

// The browser copies the data folder back to its storage from this hook: it
// must run after each change, with the new file already whole in its place
// and no temporary file beside it, and never for a change that failed.
TEST_F(FilesTest, ChangeHookSeesEachFinishedChangeOnly) {
    std::vector<std::string> seen;
    files.setOnChange([&] {
        std::string names;
        for (const auto& e : fs::directory_iterator(tmp.path()))
            names += e.path().filename().string() + "=" + slurp(e.path()) + " ";
        seen.push_back(names);
    });
    std::string error;
    ASSERT_TRUE(files.writeText("record.txt", "one", error)) << error;
    ASSERT_TRUE(files.writeText("record.txt", "two", error)) << error;
    fs::create_directory(files.path("blocked.txt"));
    EXPECT_FALSE(files.writeText("blocked.txt", "x", error));
    fs::remove(files.path("blocked.txt"));
    EXPECT_EQ(files.moveAside("record.txt"), "record.txt.damaged-1");
    EXPECT_EQ(files.moveAside("nothing.txt"), "");
    EXPECT_EQ(seen, (std::vector<std::string>{"record.txt=one ", "record.txt=two ", "record.txt.damaged-1=two "}));
}

}  // namespace
