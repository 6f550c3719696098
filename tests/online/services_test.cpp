// Service start-up on a headless game: the internet probe, adverts, push
// registration, the start of the backend client and the game-network sign-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "online/Secrets.h"
#include "online/ServiceStartup.h"
#include "support/TestGame.h"
#include "tests/online/fake_backend.h"

namespace {

using nlohmann::json;
using online_test::expectNoSecretsIn;
using online_test::FakeBackend;
using online_test::field;

// Holds a ':', which form encoding changes, so the plain and the encoded token are different texts
// to search for.
const std::string kToken = "cHVzaC1yZWdpc3RyYXRpb24tdG9rZW4tZm9yLXRlc3Rz:APA91b";

using testing_support::ListeningPort;

// The defaults describe an offline launch on a device with the backend answering and no stored
// profile. Tests name just the members they change.
struct Launch {
    bool online = false;  // the probe reaches its host
    bool simulator = false;
    bool backendUp = true;  // the profile backend answers
    std::map<std::string, std::string> settings = {};
    std::string storedProfile = "";  // content of UserProfile.txt before the launch ("" = no file)
};

// One launch of the game with the services on, everything on 127.0.0.1.
class ServicesTest : public ::testing::Test {
protected:
    // The backend and the ports are declared before the game, so they outlive it: members are
    // destroyed in reverse order, and the game may still have requests under way when it goes.
    FakeBackend backend;
    online_test::RefusingPort refusing;
    ListeningPort listening;
    std::unique_ptr<testing_support::TestGame> game;
    // Points into the current game, so launch() sets it anew each time and an older copy must not
    // be kept across launches.
    apex::OnlineServices* services = nullptr;  // the game's own
    std::vector<std::string> log;
    // Filled by collect() and not emptied by launch(), so a test that launches more than once sees
    // the entries of all its launches unless it clears them.
    std::vector<json> sent, adCalls, pushCalls, netCalls;

    // Sets up the whole launch in the order the game needs: options, game, stored profile,
    // services, start. The first entries are collected before it returns, so a test can check the
    // start-up lines straight away.
    void launch(const Launch& l = {}) {
        plat::EngineOptions o;
        o.simulator = l.simulator;
        o.settings["probeHost"] = "127.0.0.1";
        // Online and offline differ in the port alone: one accepts connections, the other refuses
        // them, so neither case depends on the machine's real network.
        o.settings["probePort"] = std::to_string(l.online ? listening.port : refusing.port);
        o.settings["backendBaseUrl"] = l.backendUp ? backend.baseUrl() : refusing.baseUrl();
        // Applied last, so a test's own settings win over the three set above.
        for (auto& [k, v] : l.settings) o.settings[k] = v;
        // On a second launch the new game is built before the old one is destroyed, as the
        // assignment replaces the pointer only after make_unique returns.
        game = std::make_unique<testing_support::TestGame>(o, nullptr, false);
        // The file has to be there before the services are installed and the game starts, so that
        // the launch finds the stored account.
        if (!l.storedProfile.empty()) std::ofstream(game->t.dir.path() + "/UserProfile.txt") << l.storedProfile;
        services = &apex::installOnlineServices(**game);
        (*game)->start();
        collect();
    }
    testing_support::TestEngine& t() { return game->t; }
    apex::Game& g() { return **game; }
    void run(const std::string& line) {
        t().run(line);
        collect();
    }
    void wait(double ms) {
        t().wait(ms);
        collect();
    }
    // Appends what the dump holds to the fixture's lists. Tests that compare the whole log, or
    // count a line as exactly one, rely on an entry not turning up in two dumps. run() and wait()
    // both end here, so the lists are current after either.
    void collect() {
        json d = t()->dump();
        for (auto& l : d["log"]) log.push_back(l);
        for (auto& r : d["http"]) sent.push_back(r);
        for (auto& c : d["ads"]) adCalls.push_back(c);
        for (auto& c : d["push"]) pushCalls.push_back(c);
        for (auto& c : d["gamenet"]) netCalls.push_back(c);
    }
    bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    int count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }
    std::vector<std::string> requestUrls() const {
        std::vector<std::string> u;
        for (auto& r : sent) u.push_back(r["url"]);
        return u;
    }
    // Reads the file itself and not the profile in memory, so it shows what was really saved. A
    // missing or empty file gives null.
    json storedProfile() const {
        std::ifstream in(game->t.dir.path() + "/UserProfile.txt");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        return text.empty() ? json(nullptr) : json::parse(text);
    }

    void TearDown() override {
        // Whatever happened, the console never shows a whole token or cookie,
        // nor does the dump's record of the requests sent.
        expectNoSecretsIn(log, kToken);
        // Each record is turned into text as a whole, so its address, headers and body are all
        // searched in one go.
        std::vector<std::string> records;
        for (const auto& r : sent) records.push_back(r.dump());
        expectNoSecretsIn(records, kToken);
    }
};

// The two waits, 9900 and then 200 ms, put the checks on both sides of the ten seconds: nothing
// may have started at 9900, and the client must be running at 10100.
TEST_F(ServicesTest, OfflineLaunchStartsTheBackendClientAfterTenSeconds) {
    launch({.online = false, .backendUp = false});
    EXPECT_TRUE(logged("Internet access is not available"));
    EXPECT_FALSE(logged("Internet access is available"));
    EXPECT_FALSE(g().adverts.waitingForInterstitial());

    wait(9900);
    EXPECT_FALSE(services->backendClientStarted());
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(logged("myEvent called"));

    wait(200);
    EXPECT_TRUE(logged("myEvent called"));
    EXPECT_TRUE(services->backendClientStarted());
    // The request is sent by the start of the client, but its failure reaches the console and the
    // record only once the network has been served.
    run("net");
    // A single address is expected: the create request is refused, and no login follows a create
    // that failed.
    EXPECT_EQ(requestUrls(),
              std::vector<std::string>{refusing.baseUrl() + "apps/" + g().config.backendGameId + "/user"});
    // The failure is reported once and leaves the profile without an id.
    EXPECT_EQ(count("Network error!"), 1);
    EXPECT_EQ(services->profile().getId(), "");
}

// Runs all four combinations of network and device. The title screen waits for an interstitial in
// just one of them, online on a device; a simulator does not wait even when the probe succeeds.
TEST_F(ServicesTest, TitleScreenWaitsOnlyOnlineOnADevice) {
    struct Case {
        bool online, simulator;
        bool waiting;
        const char* line;
    };
    const Case cases[] = {
        {true, false, true, "Internet access is available"},
        {true, true, false, "Internet access is available"},
        {false, false, false, "Internet access is not available"},
        {false, true, false, "Internet access is not available"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.online ? "online" : "offline") + (c.simulator ? ", simulator" : ", device"));
        // The log carries over from one launch to the next, so without this the second online case
        // would count its line twice.
        log.clear();
        launch({.online = c.online, .simulator = c.simulator});
        EXPECT_EQ(g().adverts.waitingForInterstitial(), c.waiting);
        EXPECT_EQ(count(c.line), 1);
    }
}

// The calls are compared by index, so their order matters as well as their content: both providers
// are started before the interstitial is loaded, and the push tag is sent after the push service
// is started.
TEST_F(ServicesTest, AdvertsAndPushAreSetUp) {
    launch({.settings = {{"adsVungle", "true"}, {"adsAdmob", "true"}}});
    const auto& c = g().config;
    ASSERT_EQ(adCalls.size(), 3u);
    // Only this provider is given the listener, which is how its events reach the rewarded video's
    // availability. The other one is started without.
    EXPECT_EQ(adCalls[0], (json{{"call", "init"}, {"provider", "vungle"}, {"appId", c.vungle_id}, {"listener", true}}));
    EXPECT_EQ(adCalls[1], (json{{"call", "init"}, {"provider", "admob"}, {"appId", c.admob_id}, {"listener", false}}));
    EXPECT_EQ(adCalls[2],
              (json{{"call", "load"}, {"kind", "interstitial"}, {"appId", c.admob_id}, {"testMode", false}}));
    ASSERT_EQ(pushCalls.size(), 3u);
    EXPECT_EQ(pushCalls[0], (json{{"call", "init"}, {"appId", c.pushAppId}, {"senderNumber", c.pushSenderNumber}}));
    EXPECT_EQ(pushCalls[1], (json{{"call", "sendTag"}, {"key", "publisher"}, {"value", c.publisher}}));
    EXPECT_EQ(pushCalls[2], (json{{"call", "idsAvailableCallback"}}));
}

TEST_F(ServicesTest, NoAdvertProviderIsSetUpWhenSwitchedOff) {
    launch({.settings = {{"adsVungle", "false"}, {"adsAdmob", "false"}}});
    EXPECT_TRUE(adCalls.empty());
    // Even a ready event from the provider must not make a video available when that provider was
    // never set up.
    run("ads ready vungle");
    EXPECT_FALSE(g().adverts.rewardedVideoAvailable());
    EXPECT_EQ(pushCalls.size(), 3u) << "push registration does not depend on adverts";
}

// Each step starts from the state the one before left, so the order of the table matters. An
// available advert makes it true, a start with an error leaves it true, and so does a view. A
// start without error makes it false, the end leaves it false, and the next available advert makes
// it true again.
TEST_F(ServicesTest, RewardedVideoAvailabilityFollowsItsEvents) {
    launch({.settings = {{"adsVungle", "true"}}});
    EXPECT_FALSE(g().adverts.rewardedVideoAvailable());
    struct Step {
        const char* type;
        bool isError;
        bool availableAfter;
    };
    const Step steps[] = {
        {"cachedAdAvailable", false, true}, {"adStart", true, true}, {"adView", false, true},
        {"adStart", false, false},          {"adEnd", false, false}, {"cachedAdAvailable", false, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.type) + (s.isError ? " with error" : ""));
        // Calls the listener directly, which allows events with an error flag. The command after
        // the loop takes the path through the provider instead, to show that the listener is
        // really connected.
        services->onAdEvent(plat::AdEvent{"vungle", s.type, s.isError});
        EXPECT_EQ(g().adverts.rewardedVideoAvailable(), s.availableAfter);
    }
    run("ads ready vungle");
    EXPECT_TRUE(g().adverts.rewardedVideoAvailable()) << "the provider's own event reaches the listener";
}

// In the window nobody says when an advert is ready: the game's providers
// cache theirs by themselves, the interstitial soon after its load and the
// rewarded video soon after its provider starts.
TEST(WindowAdverts, TheGamesProvidersBecomeReadyByThemselves) {
    // Declared before the engine, so the directory is still there while the engine and the game
    // shut down.
    testing_support::TempDir dir;
    plat::EngineOptions o = testing_support::TestGame::offlineOptions();
    o.dataDir = dir.path();
    o.assetRoot = APEX_SOURCE_DIR;
    o.echoLog = false;
    // This is the setting under test: with a window the engine brings the adverts to readiness
    // itself, while a headless one waits for a command such as "ads ready vungle".
    o.headless = false;
    o.settings["adsVungle"] = "true";
    plat::Engine engine(o);
    apex::Game game(engine);
    // Has to be set before start(), which is when the game needs its screens.
    game.registerScreens = testing_support::TestGame::standIns;
    apex::installOnlineServices(game);
    game.start();
    // Nothing is ready straight after the start; readiness has to come from the frames run below.
    EXPECT_FALSE(game.adverts.rewardedVideoAvailable());
    // Hands the engine 21 times from 0 to 2000 in steps of 100, so two seconds of game time pass
    // without the test waiting for them.
    for (double t = 0; t <= 2000; t += 100) engine.runFrame(t);
    EXPECT_TRUE(game.adverts.rewardedVideoAvailable());
    EXPECT_TRUE(engine.ads().isLoaded("interstitial"));
}

// A player id and a token in one call are enough to start the client without the ten second wait.
// Both are saved, and the first create request already carries them.
TEST_F(ServicesTest, IdsWithATokenStartTheBackendClientAtOnce) {
    launch({.online = true});
    run("push ids push-player-7 " + kToken);
    EXPECT_TRUE(logged("PLAYER_ID:push-player-7"));
    // Looks at the start of the line only, since the token after it is masked on the console.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](auto& l) { return l.rfind("PUSH_TOKEN:", 0) == 0; }));
    EXPECT_TRUE(services->backendClientStarted());
    EXPECT_EQ(storedProfile()["pushId"], "push-player-7");
    EXPECT_EQ(storedProfile()["pushRegId"], kToken);
    run("net");
    // ASSERT, because the next line takes the first request and would read past the end of an
    // empty list.
    ASSERT_EQ(backend.kinds(), (std::vector<std::string>{"create", "login"}));
    auto create = backend.requests()[0].fields;
    EXPECT_EQ(field(create, "gameId"), g().config.backendGameId);
    EXPECT_EQ(field(create, "pushId"), "push-player-7");
    EXPECT_EQ(field(create, "pushRegId"), kToken);
    EXPECT_EQ(field(create, "publisherId"), g().config.publisher);

    // Cleared so that the whole log can be compared below. After 10100 ms the timed start has
    // fired, and its own line must be the only one: no second login and no other message.
    log.clear();
    wait(10100);
    run("net");
    EXPECT_EQ(log, std::vector<std::string>{"myEvent called"}) << "the fallback start finds the client started";
    EXPECT_EQ(backend.kinds().size(), 2u);
}

// An id alone is not enough: the client stays off and nothing is sent. The token arrives after
// 3000 ms, well before the timed start, so it must be this call that starts the client.
TEST_F(ServicesTest, TokenCanComeWithALaterIdsCall) {
    launch();
    run("push ids push-player-7");
    EXPECT_TRUE(logged("PLAYER_ID:push-player-7"));
    EXPECT_FALSE(services->backendClientStarted());
    EXPECT_TRUE(sent.empty());
    wait(3000);
    run("push ids push-player-7 " + kToken);
    EXPECT_TRUE(services->backendClientStarted());
    EXPECT_EQ(storedProfile()["pushRegId"], kToken);
    run("net");
    EXPECT_EQ(backend.kinds(), (std::vector<std::string>{"create", "login"}));
    // A further ids call changes nothing.
    run("push ids push-player-8 another-token-value-123456");
    // The client is already running, so the second player id neither causes a request nor replaces
    // the saved one.
    run("net");
    EXPECT_EQ(backend.kinds().size(), 2u);
    EXPECT_EQ(storedProfile()["pushId"], "push-player-7");
}

// After 10100 ms the client has started by itself and created the account with an empty token. A
// token that comes later is dropped, both in memory and in the file.
TEST_F(ServicesTest, TokenAfterTheFallbackStartIsNotStored) {
    launch();
    wait(10100);
    run("net");
    EXPECT_EQ(backend.kinds(), (std::vector<std::string>{"create", "login"}));
    EXPECT_EQ(field(backend.requests()[0].fields, "pushRegId"), "");
    run("push ids push-player-7 " + kToken);
    EXPECT_EQ(services->profile().getPushRegId(), "");
    EXPECT_NE(storedProfile()["pushRegId"], kToken);
}

// A stored id means there is no account to create, so the login is the single request. The push id
// and the token are filled in, while id, name and googleId stay as they were in the file.
TEST_F(ServicesTest, StoredAccountKeepsItsIdAndOnlyLogsIn) {
    launch({.storedProfile = R"({"id":"stored-user","userName":"Ann","pushId":"","pushRegId":"","googleId":"g-1"})"});
    run("push ids push-player-7 " + kToken);
    run("net");
    EXPECT_EQ(backend.kinds(), std::vector<std::string>{"login"});
    EXPECT_EQ(field(backend.requests()[0].fields, "userId"), "stored-user");
    EXPECT_EQ(field(backend.requests()[0].fields, "pushRegId"), kToken);
    EXPECT_EQ(storedProfile(), (json{{"id", "stored-user"},
                                     {"userName", "Ann"},
                                     {"pushId", "push-player-7"},
                                     {"pushRegId", kToken},
                                     {"googleId", "g-1"}}));
}

TEST_F(ServicesTest, NotificationsBecomeAlerts) {
    struct Case {
        const char* what;
        std::string data;  // "" = no additional data
        json alert;        // null = none
    };
    // The third case holds both entries and expects the discount's title, which fixes their order
    // of precedence. The last has additional data but neither entry, and then no alert opens, not
    // even the plain message.
    const Case cases[] = {
        {"plain message", "", {{"title", "Apex Loop Message"}, {"message", "New track!"}, {"buttons", {"OK"}}}},
        {"discount", R"({"discount": 30})", {{"title", "Discount!"}, {"message", "New track!"}, {"buttons", {"OK"}}}},
        {"discount wins over a button",
         R"({"discount": 1, "actionSelected": "b"})",
         {{"title", "Discount!"}, {"message", "New track!"}, {"buttons", {"OK"}}}},
        {"button",
         R"({"actionSelected": "id-2"})",
         {{"title", "Button Pressed!"}, {"message", "ButtonID:id-2"}, {"buttons", {"OK"}}}},
        {"neither entry", R"({"campaign": "spring"})", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh launch for each case, so an alert from the case before cannot be mistaken for
        // this one's.
        launch();
        // The message is quoted because it holds a space. With empty data the command just ends
        // after it.
        run("push notify \"New track!\" " + c.data);
        json shown = t()->alerts().dump();
        // A null alert in the table means none may be open, so there is no title or button to look
        // at and the case ends here.
        if (c.alert.is_null()) {
            EXPECT_TRUE(shown.is_null()) << shown;
            continue;
        }
        ASSERT_TRUE(shown.is_object()) << shown;
        EXPECT_EQ(shown["title"], c.alert["title"]);
        EXPECT_EQ(shown["message"], c.alert["message"]);
        EXPECT_EQ(shown["buttons"], c.alert["buttons"]);
        run("alert 1");
        EXPECT_FALSE(t()->alerts().isOpen()) << "the button only closes the alert";
    }
}

// Follows a sign-in all the way: game network, profile, saved file, update request, and the new
// login that the update brings.
TEST_F(ServicesTest, SignInBringsTheAliasToTheProfileAndTheBackend) {
    launch({.storedProfile = R"({"id":"stored-user","userName":"","pushId":"","pushRegId":"","googleId":""})"});
    // Sent too early on purpose: the backend client is not running yet, so the game network must
    // not be called at all. The same command is repeated below once the client has logged in.
    run("gamenet init");
    EXPECT_TRUE(netCalls.empty()) << "the game network comes up only after the backend client";
    run("push ids push-player-7 " + kToken);
    run("net");
    ASSERT_EQ(backend.kinds(), std::vector<std::string>{"login"});
    run("gamenet init");
    // The alias holds a two-byte UTF-8 letter, spaces and '&', so it comes through intact only if
    // the command line, the form body and the file all keep it whole.
    run("gamenet player \"Zo\xc3\xab & Co\" g-77");
    run("frames 2");
    run("net");
    EXPECT_EQ(services->profile().getUserName(), "Zo\xc3\xab & Co");
    EXPECT_EQ(storedProfile()["googleId"], "g-77");
    // The first login is for the stored account. The alias then causes the update, and the
    // update's answer brings a new id, which is logged in again.
    ASSERT_EQ(backend.kinds(), (std::vector<std::string>{"login", "update", "login"}));
    auto update = backend.requests()[1];
    EXPECT_EQ(field(update.fields, "userName"), "Zo\xc3\xab & Co");
    EXPECT_EQ(field(update.fields, "gp_id"), "g-77");
    EXPECT_EQ(field(update.fields, "gameId"), g().config.backendGameId);
    // The backend got the cookie in full; the masking checked below belongs to the dump's record
    // alone.
    EXPECT_EQ(update.cookie, FakeBackend::kCookie);
    EXPECT_EQ(storedProfile()["id"], "6a1b2c3d4e5f60718293a4b5");

    // The dump's record holds them masked, as the console would show them.
    auto record = std::find_if(sent.begin(), sent.end(),
                               [&](const json& r) { return r["url"] == services->tarnix().updateUrl(); });
    // Checked with ASSERT because the iterator is dereferenced right after.
    ASSERT_NE(record, sent.end());
    EXPECT_EQ((*record)["headers"]["Cookie"], apex::maskSecret(FakeBackend::kCookie));
    // The body is decoded before comparing, as the mask's own characters may be form-encoded in
    // it. The user name is no secret and must still be readable in the same body.
    EXPECT_EQ(field(online_test::decodeForm((*record)["body"].get<std::string>()), "pushRegId"),
              apex::maskSecret(kToken));
    EXPECT_EQ(field(online_test::decodeForm((*record)["body"].get<std::string>()), "userName"), "Zo\xc3\xab & Co");
}

TEST_F(ServicesTest, SignInOfTheStoredPlayerChangesNothing) {
    // The stored googleId is the one that signs in below, so the profile counts as up to date,
    // even though the alias "Someone" differs from the stored name "Ann".
    const std::string stored = R"({"googleId":"g-77","id":"stored-user","pushId":"","pushRegId":"","userName":"Ann"})";
    launch({.storedProfile = stored});
    // Lets the timed start bring up the client instead of a push call, which would write a push id
    // and a token into the profile and spoil the comparison at the end.
    wait(10100);
    run("gamenet init");
    run("gamenet player Someone g-77");
    run("frames 2");
    run("net");
    EXPECT_EQ(backend.kinds(), std::vector<std::string>{"login"});
    EXPECT_EQ(services->profile().getUserName(), "Ann");
    // Compared as JSON, so the order of the entries and the spacing in the file do not matter.
    EXPECT_EQ(storedProfile(), json::parse(stored));
}

}  // namespace
