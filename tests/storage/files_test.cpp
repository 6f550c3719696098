// Plain files in the data folder: reading, crash-safe writing, moving aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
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

namespace {

// Sets a file's modification time `seconds` from now.
void age(const std::string& path, int seconds) {
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Writing the bytes a file already holds (the record saved at each launch)
// leaves that file alone; any other content replaces it.
TEST_F(FilesTest, WritingTheSameBytesAgainLeavesTheFileAlone) {
    std::string error;
    ASSERT_TRUE(files.writeText("record.txt", "{\"coins\":5}", error)) << error;
    struct stat before {};
    ASSERT_EQ(::stat(files.path("record.txt").c_str(), &before), 0);
    ASSERT_TRUE(files.writeText("record.txt", "{\"coins\":5}", error)) << error;
    struct stat same {};
    ASSERT_EQ(::stat(files.path("record.txt").c_str(), &same), 0);
    EXPECT_EQ(same.st_ino, before.st_ino);  // not replaced by a new copy
    ASSERT_TRUE(files.writeText("record.txt", "{\"coins\":6}", error)) << error;
    EXPECT_EQ(slurp(files.path("record.txt")), "{\"coins\":6}");
    ASSERT_TRUE(files.writeText("record.txt", "{\"coins\":6}x", error)) << error;
    EXPECT_EQ(slurp(files.path("record.txt")), "{\"coins\":6}x");
}

// Saves killed before their rename leave "NAME.tmp-PID" behind, push token and
// all. The next start takes away those that are not newer than the file they
// were to replace; a newer one may be another running copy's save under way,
// and goes with the next save of that file.
TEST(FilesLeftovers, InterruptedSavesAreCleanedUpAtTheNextStartAndSave) {
    struct Case {
        const char* what;
        bool savedExists;
        int tempAge;  // seconds relative to the saved file
        bool goneAtStart, goneAfterSave;
    };
    const Case cases[] = {
        {"older than the saved file", true, -60, true, true},
        {"as old as the saved file", true, 0, true, true},
        {"newer than the saved file", true, 60, false, true},
        {"of a file never saved", false, -60, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir tmp;
        const std::string saved = tmp.path() + "/UserProfile.txt";
        const std::string temp = saved + ".tmp-4242";
        put(temp, "{\"pushRegId\":\"half a tok");
        if (c.savedExists) {
            put(saved, "{}");
            age(saved, -120);
            fs::last_write_time(temp, fs::last_write_time(saved) + std::chrono::seconds(c.tempAge));
        }
        put(tmp.path() + "/other.txt.tmp-1", "not ours to judge yet");
        fs::create_directory(tmp.path() + "/playerData.txt.tmp-7");  // not a file: left alone
        put(tmp.path() + "/playerData.txt", "{}");
        put(tmp.path() + "/notes.tmp-x", "no process number: not a temporary file");

        std::vector<std::string> log;
        plat::Files files(tmp.path(), [&](const std::string& l) { log.push_back(l); });
        EXPECT_EQ(fs::exists(temp), !c.goneAtStart);
        std::string error;
        ASSERT_TRUE(files.writeText("UserProfile.txt", "{\"id\":\"u1\"}", error)) << error;
        EXPECT_EQ(fs::exists(temp), !c.goneAfterSave);
        EXPECT_EQ(namesIn(tmp.path()), (std::vector<std::string>{"UserProfile.txt", "notes.tmp-x", "other.txt.tmp-1",
                                                                 "playerData.txt", "playerData.txt.tmp-7"}));
        EXPECT_TRUE(log.empty());
    }
}

TEST_F(FilesTest, SavedFilesAreReadableByThePlayerAlone) {
    const mode_t before = ::umask(0);  // even a permissive umask makes no difference
    std::string error;
    bool ok = files.writeText("UserProfile.txt", "{\"pushRegId\":\"secret\"}", error);
    ::umask(before);
    ASSERT_TRUE(ok) << error;
    struct stat st;
    ASSERT_EQ(::stat(files.path("UserProfile.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // An old file of another mode, or a leftover temporary name, is no exception.
    ::chmod(files.path("UserProfile.txt").c_str(), 0644);
    put(tempName(files, "UserProfile.txt"), "stale");
    ::chmod(tempName(files, "UserProfile.txt").c_str(), 0666);
    ASSERT_TRUE(files.writeText("UserProfile.txt", "{}", error)) << error;
    ASSERT_EQ(::stat(files.path("UserProfile.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
