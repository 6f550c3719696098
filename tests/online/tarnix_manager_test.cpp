// The profile backend client against a backend played on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "online/TarnixManager.h"
#include "online/UserProfile.h"
#include "support/TestEngine.h"
#include "tests/online/fake_backend.h"

namespace {

using nlohmann::json;
using online_test::Answer;
using online_test::expectNoSecretsIn;
using online_test::FakeBackend;
using online_test::field;
using online_test::keys;

const std::string kGameId = "0123456789abcdef01234567";
// Holds one ':', which form encoding turns into "%3A" and which JSON may write as an escape; both
// forms are checked below.
const std::string kToken = "ZmFrZS1wdXNoLXJlZ2lzdHJhdGlvbi10b2tlbg:APA91bHq";
// These lists are compared with the fields in the order they were sent, so a change of order in
// the client fails the tests as a missing field does.
const std::vector<std::string> kCreateKeys = {"gameId", "pushId", "pushRegId", "publisherId"};
const std::vector<std::string> kLoginKeys = {"userId", "gameId", "pushId", "pushRegId"};
const std::vector<std::string> kUpdateKeys = {"userId", "gameId", "userName", "pushId", "pushRegId", "gp_id"};

// Joins a real client, real HTTP and a real profile file to the fake backend. The members are
// initialised in the order written: files needs tmp and logFn, profile needs files, and make()
// uses http and profile, so tarnix has to stay last.
class TarnixTest : public ::testing::Test {
protected:
    FakeBackend backend;
    testing_support::TempDir tmp;
    std::vector<std::string> log;
    std::function<void(const std::string&)> logFn = [this](const std::string& l) { log.push_back(l); };
    plat::Files files{tmp.path(), logFn};
    apex::UserProfile profile{files, logFn};
    plat::Http http;
    std::unique_ptr<apex::TarnixManager> tarnix = make(backend.baseUrl());

    // Also used by tests for a second client with another address. It shares http, the profile and
    // the log with the first, so settle() and the log helpers work for both.
    std::unique_ptr<apex::TarnixManager> make(const std::string& base) {
        return std::make_unique<apex::TarnixManager>(http, profile, logFn, base, "apxl");
    }
    // Waits up to 8000 ms until no request is left, including those that an answer sets off: one
    // call covers a create and the login after it. The ASSERT ends just this helper; the test
    // itself goes on, with the failure recorded.
    void settle() { ASSERT_TRUE(http.waitIdle(8000)); }
    // Writes the file behind the profile object, which already exists by then. It has to be called
    // before run() for the stored account to be found.
    void storeProfile(const json& j) { std::ofstream(files.path("UserProfile.txt")) << j.dump(); }
    // Gives null when the file cannot be read, which is how tests check that nothing was saved.
    json storedProfile() {
        std::string text, error;
        if (!files.readText("UserProfile.txt", text, error)) return nullptr;
        return json::parse(text);
    }
    bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    int count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }
    // Where `lines` appear in this order in the console.
    bool inOrder(const std::vector<std::string>& lines) const {
        // Each search starts just after the previous hit, so other lines may lie in between, but
        // one line cannot serve for two entries of the list.
        auto it = log.begin();
        for (auto& l : lines) {
            it = std::find(it, log.end(), l);
            if (it == log.end()) return false;
            ++it;
        }
        return true;
    }
    void expectNoSecretsOnConsole() const { expectNoSecretsIn(log, kToken); }
};

// Pins the encoding byte by byte. A space becomes '+', the two bytes of the UTF-8 letter become
// two escapes, and of the signs in the last case '-', '.', '_' and '*' stay while '~' is escaped.
TEST(FormBody, EncodesEveryValue) {
    struct Case {
        std::string value, encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"Guest4711", "Guest4711"},
        {"a b", "a+b"},
        {"&=+%", "%26%3D%2B%25"},
        {"Zo\xc3\xab", "Zo%C3%AB"},
        {"-._*~!/?:", "-._*%7E%21%2F%3F%3A"},
    };
    for (const auto& c : cases) EXPECT_EQ(apex::formBody({{"k", c.value}}), "k=" + c.encoded) << c.value;
    // An empty value keeps its key and '=', so the backend sees the field as empty and not as
    // absent.
    EXPECT_EQ(apex::formBody({{"a", "1"}, {"b", ""}, {"c", "3"}}), "a=1&b=&c=3");
}

TEST_F(TarnixTest, FirstLaunchCreatesAnAccountAndLogsIn) {
    // Both are set before run(), because the create request takes them from the profile at the
    // time it is sent.
    profile.setPushId("push-player-1");
    profile.setPushRegId(kToken);
    tarnix->setGameId(kGameId);
    tarnix->run();
    // One wait is enough for both requests: the login is sent while the answer to the create is
    // handled.
    settle();

    auto got = backend.requests();
    ASSERT_EQ(backend.kinds(), (std::vector<std::string>{"create", "login"}));
    EXPECT_EQ(got[0].path, "/api/apps/" + kGameId + "/user");
    EXPECT_EQ(keys(got[0].fields), kCreateKeys);
    EXPECT_EQ(field(got[0].fields, "gameId"), kGameId);
    EXPECT_EQ(field(got[0].fields, "pushId"), "push-player-1");
    EXPECT_EQ(field(got[0].fields, "pushRegId"), kToken);
    EXPECT_EQ(field(got[0].fields, "publisherId"), "apxl");
    // No login has succeeded yet, so there is no cookie to send.
    EXPECT_FALSE(got[0].hasCookie);

    EXPECT_EQ(got[1].path, "/api/apps/user/login");
    EXPECT_EQ(keys(got[1].fields), kLoginKeys);
    // The id in the login is the one the create answer just gave, which shows that the profile is
    // updated before the login is sent.
    EXPECT_EQ(field(got[1].fields, "userId"), "5f0c1a2b3c4d5e6f70819203");

    EXPECT_EQ(profile.getId(), "5f0c1a2b3c4d5e6f70819203");
    EXPECT_EQ(profile.getUserName(), "Guest 4711");
    EXPECT_EQ(storedProfile()["id"], "5f0c1a2b3c4d5e6f70819203");
    EXPECT_EQ(storedProfile()["userName"], "Guest 4711");
    // The whole header is kept, attributes such as "Path=/" included, and not just the name and
    // value.
    EXPECT_EQ(tarnix->loginCookie(), std::string(FakeBackend::kCookie));
    // Checks the order of the console lines without forbidding others between them, such as the
    // logged answers.
    EXPECT_TRUE(inOrder({"creating anonymous profile, gameId: " + kGameId,
                         "create user url: " + backend.baseUrl() + "apps/" + kGameId + "/user", "logging in the user",
                         "login url: " + backend.baseUrl() + "apps/user/login", "LOGIN SUCCESS", "set cookie key: "}));
    expectNoSecretsOnConsole();
}

TEST_F(TarnixTest, StoredAccountOnlyLogsIn) {
    storeProfile({{"id", "stored-user"}, {"userName", "Ann"}, {"pushId", ""}, {"pushRegId", ""}, {"googleId", ""}});
    tarnix->setGameId(kGameId);
    tarnix->run();
    settle();
    ASSERT_EQ(backend.kinds(), std::vector<std::string>{"login"});
    auto login = backend.requests()[0].fields;
    EXPECT_EQ(field(login, "userId"), "stored-user");
    EXPECT_EQ(field(login, "pushId"), "") << "empty fields are sent, empty";
    // Compares the raw body as well, as the decoded fields would not show a difference in how it
    // was encoded.
    EXPECT_EQ(backend.requests()[0].body, "userId=stored-user&gameId=" + kGameId + "&pushId=&pushRegId=");
}

TEST_F(TarnixTest, UpdateCarriesTheCookieStoresTheNewIdAndLogsInAgain) {
    // Only the id is in the file. The other fields are left out on purpose and must not stop the
    // login.
    storeProfile({{"id", "old-user"}});
    tarnix->setGameId(kGameId);
    tarnix->run();
    settle();
    // Holds '&', '=', '+' and '%', each with a meaning of its own in a form body, beside spaces
    // and a two-byte letter. One of them left unescaped would split or change the field.
    profile.setUserName("Zo\xc3\xab & Co = 1+1 50%");
    profile.setGoogleId("g-42");
    // Sent after the first login has settled, since that is where the cookie comes from.
    tarnix->updateTarnixProfile();
    settle();

    // The second login comes from the update's answer, not from the test.
    ASSERT_EQ(backend.kinds(), (std::vector<std::string>{"login", "update", "login"}));
    auto update = backend.requests()[1];
    EXPECT_EQ(update.path, "/api/apps/user");
    EXPECT_EQ(keys(update.fields), kUpdateKeys);
    EXPECT_EQ(field(update.fields, "userName"), "Zo\xc3\xab & Co = 1+1 50%");
    EXPECT_EQ(field(update.fields, "gp_id"), "g-42");
    EXPECT_EQ(field(update.fields, "userId"), "old-user");
    EXPECT_TRUE(update.hasCookie);
    EXPECT_EQ(update.cookie, FakeBackend::kCookie);
    EXPECT_TRUE(logged("add cookie string to headers"));

    EXPECT_EQ(profile.getId(), "6a1b2c3d4e5f60718293a4b5");
    EXPECT_EQ(storedProfile()["id"], "6a1b2c3d4e5f60718293a4b5");
    EXPECT_EQ(storedProfile()["googleId"], "g-42");
    // The login after the update has to use the new id; with "old-user" the backend would be asked
    // for the account that was just replaced.
    EXPECT_EQ(field(backend.requests()[2].fields, "userId"), "6a1b2c3d4e5f60718293a4b5");
    expectNoSecretsOnConsole();
}

TEST_F(TarnixTest, UpdateWithTheSameIdStillSavesAndLogsIn) {
    // The backend returns the id the profile already has. The client does not compare the two: it
    // saves and logs in as for a new one.
    backend.answer("update", Answer{R"({"status":"success","newUserId":"same-user"})"});
    profile.setId("same-user");
    tarnix->setGameId(kGameId);
    tarnix->updateTarnixProfile();
    settle();
    EXPECT_EQ(backend.kinds(), (std::vector<std::string>{"update", "login"}));
    EXPECT_EQ(storedProfile()["id"], "same-user");
}

// Neither run() nor setGameId() is called, so there is no cookie and no game id. The update still
// goes out with all its fields, the game id empty.
TEST_F(TarnixTest, UpdateBeforeLoginOrGameIdGoesOutBare) {
    profile.setId("u-1");
    tarnix->updateTarnixProfile();
    settle();
    // At least one, not exactly one: the default answer is a success, so a login may follow the
    // update. Only the first request matters here.
    ASSERT_GE(backend.requests().size(), 1u);
    auto update = backend.requests()[0];
    EXPECT_EQ(update.path, "/api/apps/user");
    EXPECT_FALSE(update.hasCookie);
    EXPECT_FALSE(logged("add cookie string to headers"));
    EXPECT_EQ(keys(update.fields), kUpdateKeys);
    EXPECT_EQ(field(update.fields, "gameId"), "");
    // With no game id the address keeps an empty segment instead of failing.
    EXPECT_EQ(tarnix->createUserUrl(), backend.baseUrl() + "apps//user");
}

// The status has to be the JSON string "success" to the letter. Other capitals, a leading space, a
// boolean, a missing entry, an array, an HTML page and an empty body all count as a failed create.
TEST_F(TarnixTest, OnlyTheExactSuccessCounts) {
    const std::string bodies[] = {
        R"({"status":"Success","userId":"x","userName":"y"})",
        R"({"status":"SUCCESS","userId":"x","userName":"y"})",
        R"({"status":"failed","userId":"x","userName":"y"})",
        R"({"status":" success","userId":"x"})",
        R"({"status":true,"userId":"x"})",
        R"({"userId":"x"})",
        R"(<html><body>502 Bad Gateway</body></html>)",
        R"(["success"])",
        "",
    };
    tarnix->setGameId(kGameId);
    for (const auto& body : bodies) {
        SCOPED_TRACE(body);
        backend.answer("create", Answer{body});
        // Cleared for each body, so that the answer line found below belongs to this case.
        log.clear();
        tarnix->createAnonymousProfile();
        settle();
        EXPECT_EQ(profile.getId(), "");
        EXPECT_TRUE(logged("RESPONSE: " + body));
        // An answer that arrived but was not a success is not a network error; that message is
        // kept for requests that got no answer.
        EXPECT_FALSE(logged("Network error!"));
    }
    // The backend keeps the requests of all the cases, so this one loop shows that none of them
    // led to a login.
    for (const auto& kind : backend.kinds()) EXPECT_EQ(kind, "create") << "a failed create is not followed by a login";
    EXPECT_EQ(storedProfile(), nullptr) << "nothing was saved";
}

TEST_F(TarnixTest, SuccessWithoutUsableTextsGivesEmptyFields) {
    // The status alone decides about success. The number 42 and the null are not texts, so both
    // fields become empty, the name "before" is overwritten, and the login still follows.
    backend.answer("create", Answer{R"({"status":"success","userId":42,"userName":null})"});
    profile.setUserName("before");
    tarnix->setGameId(kGameId);
    tarnix->createAnonymousProfile();
    settle();
    EXPECT_EQ(profile.getId(), "");
    EXPECT_EQ(profile.getUserName(), "");
    EXPECT_EQ(storedProfile()["userName"], "");
    EXPECT_EQ(backend.kinds(), (std::vector<std::string>{"create", "login"}));
}

TEST_F(TarnixTest, ErrorStatusWithSuccessBodyStillCounts) {
    // The client reads only the body, not the HTTP status.
    backend.answer("create", Answer{R"({"status":"success","userId":"u","userName":"n"})", "", 500});
    tarnix->createAnonymousProfile();
    settle();
    EXPECT_EQ(profile.getId(), "u");
}

// Two ways to get no answer: a port that refuses at once, and a backend that takes the request and
// holds it until it stops.
TEST_F(TarnixTest, TransportFailuresChangeNothingButTheConsole) {
    online_test::RefusingPort refusing;
    struct Case {
        const char* what;
        std::string base;
    };
    const Case cases[] = {{"connection refused", refusing.baseUrl()}, {"never answered", backend.baseUrl()}};
    // The fourth value, never, is what holds the request; the empty body and the 200 are not sent
    // while the client waits.
    backend.answer("create", Answer{"", "", 200, true});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        auto client = make(c.base);
        // Short enough that the held request gives up long before the 8000 ms in settle() run out.
        client->setTimeouts(300, 300);
        client->setGameId(kGameId);
        client->run();
        // Has to come before the end of the loop body, where this case's client is destroyed.
        settle();
        EXPECT_EQ(count("Network error!"), 1);
        EXPECT_EQ(profile.getId(), "");
        EXPECT_FALSE(logged("logging in the user")) << "no login after a failed create";
        // No value at all, as opposed to an empty cookie: nothing has ever been stored.
        EXPECT_FALSE(client->loginCookie().has_value());
    }
}

TEST_F(TarnixTest, HugeAnswerIsCutOnTheConsole) {
    std::string huge = R"({"status":"nope","pad":")" + std::string(100000, 'x') + "\"}";
    backend.answer("create", Answer{huge});
    tarnix->createAnonymousProfile();
    settle();
    // Finds the line by its beginning, because the rest has been cut and cannot be compared in
    // full.
    auto it = std::find_if(log.begin(), log.end(), [](auto& l) { return l.rfind("RESPONSE: ", 0) == 0; });
    ASSERT_NE(it, log.end());
    // The body is over 100000 characters long. The limit leaves some room for the prefix and for
    // what the cut itself may add.
    EXPECT_LT(it->size(), 2200u);
    EXPECT_EQ(profile.getId(), "");
}

TEST_F(TarnixTest, CookieIsReplacedOnlyByALoginThatBringsOne) {
    profile.setId("u-1");
    struct Step {
        const char* what;
        Answer login;
        std::optional<std::string> cookieAfter;
    };
    // The steps run on one client, so each starts with the cookie the last one left. Only a
    // successful login that brings a cookie changes it: "sid=ignored" comes with a failure and is
    // dropped, and a success without a cookie keeps the old one.
    const Step steps[] = {
        {"failed login, nothing held", {R"({"status":"no"})", "a=1"}, std::nullopt},
        {"first cookie", {R"({"status":"success"})", "sid=first-cookie-value"}, "sid=first-cookie-value"},
        {"success without a cookie keeps it", {R"({"status":"success"})", ""}, "sid=first-cookie-value"},
        {"failed login keeps it", {R"({"status":"failed"})", "sid=ignored"}, "sid=first-cookie-value"},
        {"a new cookie replaces it", {R"({"status":"success"})", "sid=second; Path=/"}, "sid=second; Path=/"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        backend.answer("login", s.login);
        tarnix->userLogin();
        settle();
        EXPECT_EQ(tarnix->loginCookie(), s.cookieAfter);
    }
    tarnix->updateTarnixProfile();
    settle();
    auto got = backend.requests();
    // Searched by kind, since five logins come before the update and another may follow it.
    auto update = std::find_if(got.begin(), got.end(), [](auto& r) { return r.kind == "update"; });
    ASSERT_NE(update, got.end());
    EXPECT_EQ(update->cookie, "sid=second; Path=/");
}

TEST_F(TarnixTest, AnswersArriveOnlyWhenTheGamePolls) {
    tarnix->setGameId(kGameId);
    tarnix->createAnonymousProfile();
    // The call returns with the request still under way.
    EXPECT_EQ(http.pending(), 1) << "sending does not wait";
    // Gives the backend ample time to answer, so that the empty id below shows an answer that is
    // waiting, not one that is late.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(profile.getId(), "");
    // The answer is handed over inside this wait, on the test's own thread, which is why the
    // profile needs no lock against the network.
    settle();
    EXPECT_NE(profile.getId(), "");
}

}  // namespace

namespace {

// The console line of the one answer the client got.
std::string responseLine(const std::vector<std::string>& log) {
    // Takes the first such line, so a test has to clear the log before each request it looks at.
    // Without one it gives "", which callers can tell from an answer with an empty body.
    auto it = std::find_if(log.begin(), log.end(), [](auto& l) { return l.rfind("RESPONSE: ", 0) == 0; });
    return it == log.end() ? "" : *it;
}

}  // namespace

TEST_F(TarnixTest, AnswerCannotSteerTheTerminal) {
    struct Case {
        const char* what;
        std::string body, shown;
    };
    // Control bytes have to appear as visible text: the byte 0x1B becomes the four characters
    // \x1B, and a line break becomes \r\n in letters, so an answer cannot start a console line of
    // its own. The NUL case gives its length, 4, since the text would otherwise end at the NUL.
    // Its literal is split so that "31m" is not read as part of the hex escape before it.
    const Case cases[] = {
        {"colour and cursor escapes", "{\"status\":\"\x1b[31mno\x1b[2J\x1b]0;title\x07\"}",
         "{\"status\":\"\\x1B[31mno\\x1B[2J\\x1B]0;title\\x07\"}"},
        {"line breaks and tabs", "{\"status\":\"no\"}\r\nforged line\tx", "{\"status\":\"no\"}\\r\\nforged line\\tx"},
        {"NUL, DEL and the C1 escape",
         std::string("a\0b\x7f", 4) + "c\xc2\x9b"
                                      "31m",
         "a\\x00b\\x7Fc\\u009B31m"},
        {"plain text and UTF-8 as they are", "{\"status\":\"Zo\xc3\xab \\u00e9\"}",
         "{\"status\":\"Zo\xc3\xab \\u00e9\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        backend.answer("create", Answer{c.body});
        log.clear();
        tarnix->createAnonymousProfile();
        settle();
        EXPECT_EQ(responseLine(log), "RESPONSE: " + c.shown);
    }
}

// The escape written for a control byte ends in a letter or a digit; with the
// answer's text after it, that may spell a cookie the client holds.
TEST_F(TarnixTest, NoEscapeSpellsAHeldCookieWithTheAnswer) {
    struct Case {
        const char* what;
        std::string cookie, body;
    };
    // Each body holds the cookie without its first characters, after a control byte whose escape
    // supplies them. The tab is written as \t, so "arnix.sid=..." after it reads "tarnix.sid=...".
    // The line feed's \n before "sid=" gives "nsid=", and \x1B gives "1Bsid=". Masking the raw
    // answer alone would find no cookie there, so the text as shown must be covered too.
    const Case cases[] = {
        {"a tab", "tarnix.sid=s.Qm9vdGhfY29va2ll; Path=/",
         "{\"status\":\"no\",\"x\":\"\tarnix.sid=s.Qm9vdGhfY29va2ll; Path=/\"}"},
        {"a line feed", "nsid=Qm9vdGhfY29va2ll", "{\"status\":\"no\"}\nsid=Qm9vdGhfY29va2ll"},
        {"an escape in hex", "1Bsid=Qm9vdGhfY29va2ll",
         "{\"status\":\"no\"}\x1b"
         "sid=Qm9vdGhfY29va2ll"},
    };
    profile.setId("u-1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        backend.answer("login", Answer{R"({"status":"success"})", c.cookie});
        // The client has to hold this case's cookie before the create answer arrives, or there
        // would be nothing to mask.
        tarnix->userLogin();
        settle();
        // Makes sure the case tests what it means to: if the cookie had not been stored, the
        // search below would pass for the wrong reason.
        ASSERT_EQ(tarnix->loginCookie(), c.cookie);
        backend.answer("create", Answer{c.body});
        log.clear();
        tarnix->createAnonymousProfile();
        settle();
        const std::string line = responseLine(log);
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.find(c.cookie), std::string::npos) << line;
        // Read as unsigned, so that bytes of 0x80 and above count as large values and not as
        // negative ones, which would fail the first comparison.
        for (unsigned char b : line) EXPECT_TRUE(b >= 0x20 && b != 0x7F) << line;
    }
}

TEST_F(TarnixTest, TokenInTheAnswerIsMaskedWhereverTheCutFalls) {
    // Stored in the profile first, as that is where the client learns which text to mask.
    profile.setPushRegId(kToken);
    // The token escaped as JSON may write it, and placed across the cut.
    std::string escaped = json(kToken).dump();
    // dump() puts quotes around the text; they are taken off because the body below brings its
    // own.
    escaped = escaped.substr(1, escaped.size() - 2);
    // Writes the ':' as six characters, which JSON reads as the same ':'. The body then never
    // holds the token letter for letter, and a plain search would not find it.
    escaped.replace(escaped.find(':'), 1, "\\u003a");
    // The run of 'x' moves the token from the start of the body to near the point where the
    // console line is cut. A token cut in two before it is masked would no longer be recognised,
    // and its first part would be shown.
    for (std::size_t at : {std::size_t(0), std::size_t(1990), std::size_t(1999)}) {
        SCOPED_TRACE(at);
        // The 5000 characters after the token make the answer long enough to be cut in all three
        // cases.
        std::string body = R"({"status":"no","pad":")" + std::string(at, 'x') + escaped + R"(","tail":")" +
                           std::string(5000, 'y') + "\"}";
        backend.answer("create", Answer{body});
        log.clear();
        tarnix->createAnonymousProfile();
        settle();
        std::string line = responseLine(log);
        // Looks for ten characters from the fifth on, because a mask may show the first four of a
        // long secret.
        EXPECT_EQ(line.find(kToken.substr(4, 10)), std::string::npos) << "no piece of the token, escaped or not";
        EXPECT_EQ(line.find(escaped.substr(4, 10)), std::string::npos);
        EXPECT_LT(line.size(), 2100u);
    }
}
