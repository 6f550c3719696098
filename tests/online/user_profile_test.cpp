// The online profile and its file "UserProfile.txt".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "online/UserProfile.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Long enough for tests to split it: the first four characters are expected in the log, while
// characters 4 to 15 are expected to stay out of it.
const std::string kToken = "dGhpcy1pcy1hLWZha2UtcmVnaXN0cmF0aW9uLXRva2Vu:APA91bF";

// Gives each test a fresh temporary folder, so no profile file exists until the test writes one.
// The file layer and the profile append to the same log, which lets tests check the order of lines
// across both.
class UserProfileTest : public ::testing::Test {
protected:
    // Declaration order matters: files is built from tmp.path() and profile from files, and
    // destruction runs the other way round.
    testing_support::TempDir tmp;
    std::vector<std::string> log;
    plat::Files files{tmp.path(), [this](const std::string& l) { log.push_back(l); }};
    apex::UserProfile profile{files, [this](const std::string& l) { log.push_back(l); }};

    std::string file() const { return files.path("UserProfile.txt"); }
    // Replaces earlier content. The temporary stream closes at the end of the statement, so the
    // bytes are on disk before the next call; binary mode keeps line ends as given.
    void put(const std::string& content) { std::ofstream(file(), std::ios::binary) << content; }
    // Gives an empty string when the file can't be opened, hence the check for non-empty text
    // before front() and back() are used on it.
    std::string stored() const {
        std::ifstream in(file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The order here (id, user name, push id, registration id, Google id) must match setAll, so
    // that one list can be both set and compared. The file itself has its keys in another order.
    std::vector<std::string> fields(const apex::UserProfile& p) const {
        return {p.getId(), p.getUserName(), p.getPushId(), p.getPushRegId(), p.getGoogleId()};
    }
    // Needs five entries; the indexes are not checked.
    void setAll(const std::vector<std::string>& v) {
        profile.setId(v[0]);
        profile.setUserName(v[1]);
        profile.setPushId(v[2]);
        profile.setPushRegId(v[3]);
        profile.setGoogleId(v[4]);
    }
    // Compares whole lines, so a longer line that merely contains the text does not count.
    bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
};

TEST_F(UserProfileTest, FirstLaunchWithoutAFileLeavesEveryFieldEmpty) {
    profile.init();
    EXPECT_EQ(fields(profile), std::vector<std::string>(5, ""));
    // The missing file costs one error line, then the two content lines still appear with nothing
    // in them. "Filing profile" is absent because no field was taken from a file.
    EXPECT_EQ(log, (std::vector<std::string>{"File error: No such file or directory", "File Contents : ", ""}));
    EXPECT_EQ(profile.load(), "");
}

TEST_F(UserProfileTest, InitReadsTheFileWithItsConsoleLines) {
    const std::string content =
        R"({"googleId":"g-17","id":"5f0c1a2b","pushId":"p-1","pushRegId":"r-1","userName":"Guest 4711"})";
    put(content);
    profile.init();
    EXPECT_EQ(fields(profile), (std::vector<std::string>{"5f0c1a2b", "Guest 4711", "p-1", "r-1", "g-17"}));
    // The registration token is masked, however short.
    const std::string shown =
        R"j({"googleId":"g-17","id":"5f0c1a2b","pushId":"p-1","pushRegId":"****(3)","userName":"Guest 4711"})j";
    // Comparing the whole vector pins the number and order of lines as well as their text. The
    // token "r-1" has three characters, so it shows as ****(3).
    EXPECT_EQ(log, (std::vector<std::string>{"Contents of " + file() + "\n" + shown, "File Contents : " + shown, shown,
                                             "Filing profile"}));
}

TEST_F(UserProfileTest, SavedFileHoldsExactlyTheFiveKeys) {
    setAll({"u1", "Ann", "p", "r", "g"});
    profile.saveData();
    std::string text = stored();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), '{');
    EXPECT_EQ(text.back(), '}') << "nothing after the object";
    json j = json::parse(text);
    // JSON objects compare without regard to key order, but a missing or additional key makes them
    // unequal.
    EXPECT_EQ(j, (json{{"id", "u1"}, {"userName", "Ann"}, {"pushId", "p"}, {"pushRegId", "r"}, {"googleId", "g"}}));
    EXPECT_EQ(log.back(), "Writing to the file");

    // The null log callback keeps this profile's lines out of the shared log. Its save must
    // overwrite the five values above with empty strings, not leave keys out.
    apex::UserProfile empty(files, nullptr);
    empty.saveData();
    EXPECT_EQ(json::parse(stored()),
              (json{{"id", ""}, {"userName", ""}, {"pushId", ""}, {"pushRegId", ""}, {"googleId", ""}}));
    apex::UserProfile next(files, nullptr);
    // Set first so that the empty id afterwards proves init took the value from the file: empty
    // strings in a valid object do replace what is in memory.
    next.setId("unsaved");
    next.init();
    EXPECT_EQ(next.getId(), "") << "an all-empty file still means no account";
}

TEST_F(UserProfileTest, AwkwardValuesComeBackUnchanged) {
    // Quotes, backslash, tab and line break all need escaping in JSON; the hex escapes are UTF-8
    // bytes that must survive as they are.
    const std::vector<std::string> values = {"id \"quoted\"", "Zo\xc3\xab \\ J\xc3\xbcrgen & Co = 1+1", "tab\there",
                                             "line\nbreak", "\xe5\xa4\xaa\xe9\x83\x8e"};
    setAll(values);
    profile.saveData();
    // A second profile has nothing in memory, so what it returns must have come from disk.
    apex::UserProfile next(files, nullptr);
    next.init();
    EXPECT_EQ(fields(next), values);
}

TEST_F(UserProfileTest, MissingKeyGivesEmptyAndTheNextSaveWritesAllFive) {
    put(R"({"id":"u1","userName":"Ann","pushId":"p","pushRegId":"r"})");
    // A key missing from a usable object clears the field, so this value must not survive init. An
    // unusable file, by contrast, leaves fields alone.
    profile.setGoogleId("stale");
    profile.init();
    EXPECT_EQ(fields(profile), (std::vector<std::string>{"u1", "Ann", "p", "r", ""}));
    profile.saveData();
    EXPECT_EQ(json::parse(stored()).size(), 5u);
    EXPECT_EQ(json::parse(stored())["googleId"], "");
}

TEST_F(UserProfileTest, UnsavedFieldIsReplacedOnlyByAUsableFile) {
    struct Case {
        const char* what;
        bool write;
        std::string content;
        std::string idAfterInit;
        bool filing;  // "Filing profile" on the console
    };
    // Acceptance is all or nothing: in the case with userName 7 the id is valid text, yet it is
    // not taken either.
    const Case cases[] = {
        {"stored profile", true, R"({"id":"stored","userName":"","pushId":"","pushRegId":"","googleId":""})", "stored",
         true},
        {"no file", false, "", "unsaved", false},
        {"empty file", true, "", "unsaved", false},
        {"not JSON", true, "id=stored", "unsaved", false},
        {"JSON but no object", true, R"(["stored"])", "unsaved", false},
        {"a value that is no text", true, R"({"id":"stored","userName":7})", "unsaved", false},
        {"cut off", true, R"({"id":"sto)", "unsaved", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Does nothing if the name is already free, which also covers the first round.
        fs::remove(file());
        if (c.write) put(c.content);
        log.clear();
        apex::UserProfile p(files, [this](const std::string& l) { log.push_back(l); });
        // A marker: it survives init when the file gives nothing usable and becomes "stored" when
        // the file is accepted.
        p.setId("unsaved");
        p.init();
        EXPECT_EQ(p.getId(), c.idAfterInit);
        EXPECT_EQ(logged("Filing profile"), c.filing);
        EXPECT_EQ(logged("File error: No such file or directory"), !c.write);
    }
}

TEST_F(UserProfileTest, FileThatCannotBeWrittenLeavesEverythingAsItWas) {
    // A folder under the file's name makes opening it for writing fail, without relying on
    // permissions.
    fs::create_directory(file());
    setAll({"u1", "Ann", "p", "r", "g"});
    profile.saveData();
    EXPECT_TRUE(logged("File error: Is a directory"));
    EXPECT_FALSE(logged("Writing to the file"));
    EXPECT_EQ(fields(profile), (std::vector<std::string>{"u1", "Ann", "p", "r", "g"}));
    EXPECT_TRUE(fs::is_directory(file()));
    // The next save tries again.
    fs::remove(file());
    profile.saveData();
    EXPECT_EQ(json::parse(stored())["id"], "u1");
}

// A token shorter than six characters is masked on every console line as a
// long one is; the same characters inside other values stay as they are.
TEST_F(UserProfileTest, ShortRegistrationTokensNeverReachTheConsoleEither) {
    // Several tokens also occur inside other text: "Ann" starts the user name and "5f0c" starts
    // the id. Masking by plain search and replace would damage those values.
    for (std::string token : {"a", "Ann", "r-1", "5f0c", "Zx9_q"}) {
        SCOPED_TRACE(token);
        log.clear();
        profile.setPushRegId(token);
        profile.setUserName("Ann-Kathrin");
        profile.setId("5f0c1a2b");
        profile.saveData();
        apex::UserProfile next(files, [this](const std::string& l) { log.push_back(l); });
        next.init();
        EXPECT_EQ(next.getPushRegId(), token);
        // The mask carries the token's length, so "Zx9_q" becomes ****(5).
        const std::string masked = "\"pushRegId\":\"****(" + std::to_string(token.size()) + ")\"";
        int withProfile = 0;
        for (const auto& line : log) {
            // Lines such as "Writing to the file" hold no profile and are not counted.
            if (line.find("pushRegId") == std::string::npos) continue;
            ++withProfile;
            EXPECT_NE(line.find(masked), std::string::npos) << line;
            // Searched with its quotes, since a bare "Ann" is rightly present in "Ann-Kathrin".
            EXPECT_EQ(line.find("\"" + token + "\""), std::string::npos) << line;
            EXPECT_NE(line.find("\"Ann-Kathrin\""), std::string::npos) << line;
            EXPECT_NE(line.find("\"5f0c1a2b\""), std::string::npos) << line;
        }
        // The saved profile, "Contents of", "File Contents : " and init's own line.
        EXPECT_EQ(withProfile, 4);
    }
}

TEST_F(UserProfileTest, RegistrationTokenNeverReachesTheConsoleWhole) {
    profile.setPushRegId(kToken);
    profile.saveData();
    apex::UserProfile next(files, [this](const std::string& l) { log.push_back(l); });
    next.init();
    EXPECT_EQ(next.getPushRegId(), kToken);
    ASSERT_FALSE(log.empty());
    for (const auto& line : log) EXPECT_EQ(line.find(kToken), std::string::npos) << line;
    EXPECT_TRUE(logged("Filing profile"));
    // The first line comes from the save, before the second profile reads anything.
    EXPECT_NE(log[0].find(kToken.substr(0, 4)), std::string::npos) << "a few characters stay to tell tokens apart";
}

}  // namespace

namespace {

// Like the fixture's stored(), but for any path, as the copies kept aside have other names.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// A damaged profile may still hold the player's online id: it is kept aside
// before the next save (a new account) replaces it.
TEST_F(UserProfileTest, DamagedFileIsKeptAsideBeforeAnythingReplacesIt) {
    struct Case {
        const char* what;
        std::string content;  // empty: a folder stands there
    };
    // 1e400 is well-formed JSON but overflows a double, so parsing fails although the text looks
    // intact.
    const Case cases[] = {
        {"cut off", R"({"id":"precious-account-id","userName":"Ann","pus)"},
        {"a value that is no text", R"({"id":"precious-account-id","userName":7})"},
        {"a number beyond a double", R"({"id":"precious-account-id","userName":1e400})"},
        {"not JSON", "id=precious-account-id"},
        {"cannot be read", ""},
    };
    // The cases share one folder and earlier copies stay there, so the suffix counts up: the third
    // case expects damaged-3.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        if (c.content.empty())
            fs::create_directory(file());
        else
            put(c.content);
        log.clear();
        apex::UserProfile p(files, [this](const std::string& l) { log.push_back(l); });
        p.init();
        const std::string aside = "UserProfile.txt.damaged-" + std::to_string(n);
        EXPECT_TRUE(logged("UserProfile.txt kept as " + aside));
        // The file is moved, not copied, which leaves its name free for the next save.
        EXPECT_FALSE(fs::exists(file()));
        if (!c.content.empty()) {
            EXPECT_EQ(slurp(files.path(aside)), c.content);
        }
        EXPECT_EQ(p.getId(), "");
        // The new account's save leaves the copy alone.
        p.setId("new-account");
        p.saveData();
        EXPECT_EQ(json::parse(stored())["id"], "new-account");
        if (!c.content.empty()) {
            EXPECT_EQ(slurp(files.path(aside)), c.content);
        }
        // Frees the name again; the last case could not create its folder while a file stood
        // there.
        fs::remove(file());
    }
}

// The mask works on the token's value, however the file writes it.
TEST_F(UserProfileTest, TokenIsMaskedWhateverItsJsonEscaping) {
    // The literal is split after \x01 because the c that follows is a hex digit and would be read
    // as part of the escape.
    const std::string token =
        "APA91b\"quoted\"\\back\\slash/\ttab\x01"
        "ctl-0123456789";
    std::string escaped = json(token).dump();
    // Drops the quotes dump() puts around the string, leaving the escaped body to embed and search
    // for.
    escaped = escaped.substr(1, escaped.size() - 2);
    struct Case {
        const char* what;
        std::string file;  // empty: written by the profile itself
    };
    const Case cases[] = {
        {"saved by the game", ""},
        {"every letter as \\u",
         [&] {
             std::string t = "{\"id\":\"u1\",\"pushRegId\":\"";
             const char* hex = "0123456789abcdef";
             for (unsigned char ch : token) t += std::string("\\u00") + hex[ch >> 4] + hex[ch & 15];
             return t + "\"}";
         }()},
        {"slashes escaped", "{\"pushRegId\":\"" +
                                [&] {
                                    std::string e = escaped;
                                    // Stepping by two passes the new backslash and the slash it
                                    // pushed along. In "a/b" the slash at 1 moves to 2 and the
                                    // search resumes at 3; a step of one would find it again
                                    // without end.
                                    for (std::size_t at = e.find('/'); at != std::string::npos;
                                         at = e.find('/', at + 2))
                                        e.insert(at, "\\");
                                    return e;
                                }() +
                                "\",\"id\":\"u1\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        if (c.file.empty()) {
            profile.setPushRegId(token);
            profile.saveData();
        } else {
            put(c.file);
        }
        apex::UserProfile next(files, [this](const std::string& l) { log.push_back(l); });
        next.init();
        EXPECT_EQ(next.getPushRegId(), token);
        ASSERT_FALSE(log.empty());
        for (const auto& line : log) {
            // Skips the first six characters, as a short start of the token may be shown. The next
            // checks cover the escaped spelling and a piece from the middle that reads the same in
            // both.
            EXPECT_EQ(line.find(token.substr(6)), std::string::npos) << line;
            EXPECT_EQ(line.find(escaped.substr(6)), std::string::npos) << line;
            EXPECT_EQ(line.find("slash"), std::string::npos) << line;
        }
        fs::remove(file());
        // Clears the shared profile so the token is not carried into a later case.
        profile.setPushRegId("");
    }
}

TEST_F(UserProfileTest, HugeFileIsNotLoggedWholeAndIsKeptAside) {
    // The token right where a cut might fall, and megabytes after it.
    std::string content = R"({"id":"u1","pad":")" + std::string(1960, 'x') + R"(","pushRegId":")" + kToken +
                          R"(","more":")" + std::string(10 << 20, 'y') + "\"}";
    // The token starts at offset 1993: 18 characters of opening, 1960 of padding and 15 up to its
    // opening quote. About ten million more characters follow it.
    put(content);
    profile.init();
    ASSERT_FALSE(log.empty());
    for (const auto& line : log) {
        // The path's length is added because the "Contents of" line includes it.
        EXPECT_LT(line.size(), 2 * apex::UserProfile::kMaxLoggedText + file().size()) << line.substr(0, 100);
        // Looks for characters 4 to 15, so a token cut off partway is caught too, not just a whole
        // one.
        EXPECT_EQ(line.find(kToken.substr(4, 12)), std::string::npos);
    }
    EXPECT_TRUE(logged("UserProfile.txt kept as UserProfile.txt.damaged-1"));
    // The content is valid JSON with a text id, so size alone keeps "u1" from being taken.
    EXPECT_EQ(profile.getId(), "") << "no real profile is that large";
}
