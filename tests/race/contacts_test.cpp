// Contacts: road counting for both cars, the obstacle flag, the blockade and
// the laps; then the four ways a race ends, its rewards and the rating prompt.
#include "race/Contacts.h"
#include "race/Tuning.h"
#include "race_game.h"

using namespace race_test;
using plat::ContactPhase;

namespace {
constexpr ContactPhase B = ContactPhase::Began, E = ContactPhase::Ended, C = ContactPhase::Cancelled;

struct Touch {
    ContactPhase phase;
    const char* layer;
    const char* name;
};
}  // namespace

TEST(RaceContacts, PlayerRoadCountAndObstacleFlag) {
    // Road pieces img_1 and img_2, obstacles img_5 (solid) and img_6 (on the road).
    struct Case {
        const char* name;
        std::vector<Touch> touches;
        int roadContacts;
        bool onRoad, onObstacle;
    } cases[] = {
        {"onto a second piece", {{B, "road", "img_2"}}, 2, true, false},
        {"across a joint", {{B, "road", "img_2"}, {E, "road", "img_1"}}, 1, true, false},
        {"off the road", {{E, "road", "img_1"}}, 0, false, false},
        {"cancelled counts as ended",
         {{B, "road", "img_2"}, {C, "road", "img_1"}, {C, "road", "img_2"}},
         0,
         false,
         false},
        {"an obstacle", {{B, "objects", "img_5"}}, 1, true, true},
        {"a flag, not a count",
         {{B, "objects", "img_5"}, {B, "objects", "img_6"}, {E, "objects", "img_6"}},
         1,
         true,
         false},
        {"the three lines are no obstacles",
         {{B, "objects", "finish"}, {B, "objects", "unlock"}, {B, "objects", "blockade"}},
         1,
         true,
         false},
        {"the opponent is untagged",
         {{B, "enemy", "enemy"}, {E, "road", "img_1"}, {B, "enemy", "enemy"}},
         0,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaceGame rg;
        rg.enter();
        Race& r = rg.race();
        // The car stands on img_1 at the start.
        r.st.carRoadContacts = 1;
        for (const Touch& t : c.touches) apex::race::onPlayerContact(r, t.phase, rg.object(t.layer, t.name));
        EXPECT_EQ(r.st.carRoadContacts, c.roadContacts);
        EXPECT_EQ(r.st.carOnRoad, c.onRoad);
        EXPECT_EQ(r.st.carOnObstacle, c.onObstacle);
    }
}

TEST(RaceContacts, OpponentOnRoadChangesOnlyWhenAContactEnds) {
    struct Case {
        const char* name;
        std::vector<Touch> touches;
        int roadContacts;
        bool onRoad;
    } cases[] = {
        {"last piece left", {{E, "road", "img_1"}}, 0, false},
        {"a piece begun does not set it", {{E, "road", "img_1"}, {B, "road", "img_2"}}, 1, false},
        {"any later end does",
         {{E, "road", "img_1"}, {B, "road", "img_2"}, {B, "objects", "img_6"}, {E, "objects", "img_6"}},
         1,
         true},
        {"obstacles slow nothing", {{B, "objects", "img_6"}}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaceGame rg;
        rg.enter();
        Race& r = rg.race();
        r.st.opponentRoadContacts = 1;
        for (const Touch& t : c.touches) apex::race::onOpponentContact(r, t.phase, rg.object(t.layer, t.name));
        EXPECT_EQ(r.st.opponentRoadContacts, c.roadContacts);
        EXPECT_EQ(r.st.opponentOnRoad, c.onRoad);
        EXPECT_FALSE(r.st.opponentOnObstacle);
    }
}

TEST(RaceContacts, RealContactsOnAndOffTheRoad) {
    RaceGame rg;
    rg.enterAndStart();
    Race& r = rg.race();
    EXPECT_EQ(r.st.carRoadContacts, 1);  // the start stands on one piece
    EXPECT_TRUE(r.st.carOnRoad);
    // Put the car on the grass inside the circuit, then back.
    rg.setState(apex::race::RacePhase::Paused);
    r.playerCar->translate(350, 0);
    rg.steps(3, 16);
    EXPECT_EQ(r.st.carRoadContacts, 0);
    EXPECT_FALSE(r.st.carOnRoad);
    r.playerCar->translate(-350, 0);
    rg.steps(3, 16);
    EXPECT_EQ(r.st.carRoadContacts, 1);
    EXPECT_TRUE(r.st.carOnRoad);
    // Onto the cone on the top straight: road and obstacle at once.
    auto [cx, cy] = rg.carOnTrack();
    r.playerCar->translate(2000 - cx, 1120 - cy);
    rg.steps(3, 16);
    EXPECT_TRUE(r.st.carOnObstacle);
    EXPECT_TRUE(r.st.carOnRoad);
}

TEST(RaceContacts, TheUnlockLineOpensTheBlockade50msLater) {
    for (bool byOpponent : {false, true}) {
        SCOPED_TRACE(byOpponent ? "opponent" : "player");
        RaceGame rg;
        rg.enterAndStart();
        Race& r = rg.race();
        auto* unlock = rg.object("objects", "unlock");
        if (byOpponent)
            apex::race::onOpponentContact(r, B, unlock);
        else
            apex::race::onPlayerContact(r, B, unlock);
        EXPECT_TRUE(r.blockade->hasBody());  // never inside the contact handler
        rg.step(40);
        EXPECT_TRUE(r.blockade->hasBody());
        rg.step(11);
        EXPECT_FALSE(r.blockade->hasBody());
        // A second touch starts a timer that finds nothing left to remove.
        apex::race::onPlayerContact(r, B, unlock);
        rg.step(60);
        EXPECT_FALSE(r.blockade->hasBody());
        EXPECT_EQ(r.blockade->alpha, 0);
        EXPECT_FALSE(r.blockade->isRemoved());
    }
}

TEST(RaceContacts, TheBlockadeStopsACarReversingFromTheGrid) {
    RaceGame rg;
    rg.enterAndStart();
    rg.run("key down down");
    rg.steps(240, 1000.0 / 60);  // 4 s of reversing at up to 70.5
    // The blockade's near edge stands at y 2518, the car's tail 64 behind its centre.
    auto [x, y] = rg.carOnTrack();
    EXPECT_LT(y, 2518 - 64 + 20) << "x " << x;
}

namespace {

// One contact of a car with a line, the car placed 150 before it (side -1) or
// beyond it (side 1) along the way the race runs, turned by `turn` degrees
// from that way, at `speed` along its heading.
struct LineEvent {
    const char* line;  // "finish" or "unlock"
    ContactPhase phase;
    int side;
    double turn, speed;
};

void lineEvent(RaceGame& rg, bool opponent, const LineEvent& e) {
    Race& r = rg.race();
    bool finish = std::string(e.line) == "finish";
    const auto& line = finish ? r.finishLine : r.unlock;
    const auto d = finish ? r.finishDirection : r.unlockDirection;
    plat::DisplayObject& car = opponent ? *r.opponentCar : *r.playerCar;
    car.setPosition(line->x() + e.side * 150 * d.x, line->y() + e.side * 150 * d.y);
    car.setRotation(std::fmod(apex::race::bearing(d.x, d.y) + e.turn + 360, 360));
    (opponent ? r.st.opponentSpeed : r.st.carSpeed) = e.speed;
    auto* other = rg.object("objects", e.line);
    if (opponent)
        apex::race::onOpponentContact(r, e.phase, other);
    else
        apex::race::onPlayerContact(r, e.phase, other);
}

}  // namespace

// A finish crossing counts only over the line in the driving direction, and
// only with the unlock line crossed the same way since the last one that
// counted (the first lap from the grid too). The same rule for both cars.
TEST(RaceLaps, ACrossingCountsOnlyForwardAndAfterTheUnlockLine) {
    const LineEvent unlockOver = {"unlock", B, -1, 0, 100};
    const LineEvent finishOver = {"finish", B, -1, 0, 100};
    const LineEvent finishLeft = {"finish", E, 1, 0, 100};
    const LineEvent backOverFinish = {"finish", B, 1, 0, -50};
    const LineEvent backOffFinish = {"finish", E, -1, 0, -50};
    struct Case {
        const char* name;
        std::vector<LineEvent> events;
        int lap;
    } cases[] = {
        {"from the grid, the unlock line not yet crossed", {finishOver, finishLeft}, 1},
        {"the unlock line, then the finish", {unlockOver, finishOver, finishLeft}, 2},
        {"reversing back over the finish", {unlockOver, finishOver, finishLeft, backOverFinish, backOffFinish}, 2},
        {"and forward over it again",
         {unlockOver, finishOver, finishLeft, backOverFinish, backOffFinish, finishOver, finishLeft},
         2},
        {"turned round, driving over it from beyond", {unlockOver, {"finish", B, 1, 180, 100}}, 1},
        {"turned round, reversing over it the right way", {unlockOver, {"finish", B, -1, 180, -60}}, 2},
        {"the unlock line reversed over", {{"unlock", B, 1, 0, -50}, finishOver}, 1},
        {"onto the line at rest, then off beyond it", {unlockOver, {"finish", B, -1, 0, 0}, finishLeft}, 2},
        {"onto the line at rest, then back", {unlockOver, {"finish", B, -1, 0, 0}, {"finish", E, -1, 0, 0}}, 1},
        {"onto the unlock line at rest, then off beyond it",
         {{"unlock", B, -1, 0, 0}, {"unlock", E, 1, 0, 60}, finishOver},
         2},
        {"two laps", {unlockOver, finishOver, finishLeft, unlockOver, finishOver}, 3},
    };
    for (bool opponent : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(opponent ? "opponent: " : "player: ") + c.name);
            RaceGame rg;
            rg.enterAndStart();
            for (const LineEvent& e : c.events) lineEvent(rg, opponent, e);
            EXPECT_EQ(opponent ? rg.st().opponentLap : rg.st().playerLap, c.lap);
            EXPECT_EQ(opponent ? rg.st().opponentWon : rg.st().playerFinished, c.lap == 3);
        }
    }
}

// A crossing that does not count changes nothing: the finish line is not
// shown, no lap, no end of the race.
TEST(RaceLaps, ACrossingThatDoesNotCountChangesNothing) {
    RaceGame rg;
    rg.enterAndStart();
    lineEvent(rg, false, {"finish", B, -1, 0, 100});  // from the grid
    lineEvent(rg, false, {"unlock", B, 1, 0, -50});   // backwards
    lineEvent(rg, false, {"finish", B, -1, 0, 100});
    rg.st().carSpeed = 0;
    rg.steps(106, 100);
    ASSERT_EQ(rg.engine().scenes().currentName(), "play") << "the race did not end";
    EXPECT_EQ(rg.st().playerLap, 1);
    EXPECT_DOUBLE_EQ(rg.race().finishLine->alpha, 0.01) << "not shown";
    EXPECT_FALSE(rg.st().playerFinished);
}

TEST(RaceLaps, CrossingsCountForBothCars) {
    RaceGame rg;
    rg.enterAndStart();
    Race& r = rg.race();
    rg.countedCrossing();
    EXPECT_EQ(r.st.playerLap, 2);
    rg.countedCrossing(true);
    EXPECT_EQ(r.st.opponentLap, 2);
    // The finish line shows 10 s after the first crossing, fully 500 ms later, and stays.
    rg.step(9990);
    EXPECT_DOUBLE_EQ(r.finishLine->alpha, 0.01);
    rg.step(260);
    EXPECT_NEAR(r.finishLine->alpha, 0.01 + 0.99 * 0.5, 0.03);
    rg.step(300);
    EXPECT_EQ(r.finishLine->alpha, 1);
}

// Track 5 as a player finds it: over the finish line, on for a second, back
// over it in reverse. That used to end the race as a win after half a lap.
TEST(RaceLaps, ReversingBackOverTheFinishWinsNothing) {
    RaceGame rg;
    levels::LevelLoader::setTracksFolder(rg.engine().settings(), std::string(APEX_SOURCE_DIR) + "/levels");
    rg.select(5, 1, 11);
    rg.enterAndStart();
    Race& r = rg.race();
    // On the racing line at p23, the last point, facing p1 across the unlock line and the finish.
    auto* p23 = rg.object("path", "p23");
    auto* p1 = rg.object("path", "p1");
    r.playerCar->setPosition(p23->x(), p23->y());
    r.playerCar->setRotation(apex::race::bearing(p1->x() - p23->x(), p1->y() - p23->y()));
    rg.run("key up down");
    for (int i = 0; i < 300 && r.st.playerLap < 2; ++i) rg.step(1000.0 / 60);
    ASSERT_EQ(r.st.playerLap, 2);
    rg.steps(60, 1000.0 / 60);  // on for a second
    rg.run("key up up");
    rg.run("key down down");
    // The race runs north over track 5's finish line.
    auto beyond = [&] { return r.finishLine->y() - r.playerCar->y(); };
    for (int i = 0; i < 900 && beyond() > -250; ++i) rg.step(1000.0 / 60);
    ASSERT_LT(beyond(), -250) << "the car is back before the finish line";
    EXPECT_EQ(r.st.playerLap, 2);
    EXPECT_FALSE(r.st.playerFinished);
    // And forward over it once more, without the unlock line in between.
    rg.run("key down up");
    rg.run("key up down");
    for (int i = 0; i < 600 && beyond() < 300; ++i) rg.step(1000.0 / 60);
    ASSERT_GT(beyond(), 300);
    EXPECT_EQ(r.st.playerLap, 2);
    EXPECT_FALSE(r.st.playerFinished);
    EXPECT_TRUE(rg.text("you win!").is_null());
}

// ---- The end of the race ---------------------------------------------------------

namespace {
struct Ending {
    const char* name;
    int track, tier;
    double coinsModifier;
    bool unlockedBefore;  // unlockedRaces at r + 1
    double bestBefore;
    double raceTime;
    bool opponentFirst;
    // What the finish gives.
    double best;
    long long coins;
    bool unlockedAfter;
    std::vector<std::string> texts;
    std::string alertTitle;
};

const Ending kEndings[] = {
    {"won the first time",
     1,
     1,
     1,
     false,
     99999,
     83456,
     false,
     83.4,
     1000 + 5500,
     true,
     {"new best score! coins +1000", "unlocked new race! coins +5500", "you win!"},
     ""},
    {"won again, no new best", 1, 1, 1, true, 80, 83499, false, 80, 0, true, {"you win!"}, ""},
    {"a tie with the best is no new best", 2, 1, 1, true, 83.4, 83456, false, 83.4, 0, true, {"you win!"}, ""},
    {"lost with a best time",
     3,
     2,
     1,
     false,
     99999,
     61000,
     true,
     61,
     1000,
     false,
     {"your opponent wins...", "new best score! coins +1000"},
     ""},
    {"the race before the last",
     4,
     3,
     1,
     false,
     50,
     83456,
     false,
     50,
     12000,
     true,
     {"unlocked new race! coins +12000", "you win!"},
     ""},
    {"the last race",
     5,
     3,
     1,
     false,
     99999,
     45300,
     false,
     45.3,
     1000 + 12500,
     true,
     {"new best score! coins +1000", "you win!"},
     "ALL OPPONENTS BEATEN!"},
    {"coins_modifier 2",
     1,
     1,
     2,
     false,
     99999,
     83456,
     false,
     83.4,
     2000 + 11000,
     true,
     {"new best score! coins +2000", "unlocked new race! coins +11000", "you win!"},
     ""},
};
}  // namespace

TEST(RaceEnd, FourEndingsAndTheirRewards) {
    for (const Ending& c : kEndings) {
        SCOPED_TRACE(c.name);
        RaceGame rg(Settings{{"coins_modifier", c.coinsModifier == 2 ? "2" : "1"}});
        rg.select(c.track, c.tier, 1);
        int r = 5 * (c.tier - 1) + c.track;
        rg.record().unlockedRaces[r] = 1;
        rg.record().unlockedRaces[r + 1] = c.unlockedBefore ? 1 : 0;
        rg.record().best[c.track] = c.bestBefore;
        rg.record().coins = 100;
        rg.enterAndStart();
        Race& race = rg.race();
        if (c.opponentFirst) {
            rg.countedCrossing(true);
            rg.countedCrossing(true);
            EXPECT_TRUE(race.st.opponentWon);
        }
        rg.countedCrossing();
        race.st.raceTime = c.raceTime;
        rg.countedCrossing();
        EXPECT_TRUE(race.st.playerFinished);
        EXPECT_EQ(rg.record().best[c.track], c.best);
        EXPECT_EQ(rg.record().coins, 100 + c.coins);
        EXPECT_EQ(rg.record().unlockedRaces[r + 1], c.unlockedAfter ? 1 : 0);
        std::vector<std::string> shown;
        for (auto& t : rg.texts())
            if (t["style"] == 4) shown.push_back(t["text"]);
        EXPECT_EQ(shown, c.texts);
        if (c.alertTitle.empty()) {
            EXPECT_TRUE(rg.alert().is_null());
        } else {
            EXPECT_EQ(rg.alert()["title"], c.alertTitle);
            EXPECT_EQ(rg.alert()["message"], "You have beaten all opponents and tracks! Congratulations!");
            EXPECT_EQ(rg.alert()["buttons"], json({"OK"}));
        }
        // A later crossing changes nothing.
        long long coins = rg.record().coins;
        rg.countedCrossing();
        EXPECT_EQ(rg.record().coins, coins);
    }
}

TEST(RaceEnd, ResultTextsStandAtTheirPlaces) {
    RaceGame rg;
    rg.enterAndStart();
    rg.countedCrossing(true);
    rg.countedCrossing(true);
    rg.record().unlockedRaces[2] = 0;
    const auto& s = rg.game().screen;
    struct Case {
        std::string text;
        double y, scale;
    } cases[] = {
        {"your opponent wins...", s.centerY - apex::race::kOpponentWinsAboveCentre, apex::race::kOpponentWinsScale}};
    for (auto& c : cases) {
        json t = rg.text(c.text);
        ASSERT_FALSE(t.is_null()) << c.text;
        EXPECT_EQ(t["x"], s.centerX);
        EXPECT_EQ(t["y"], c.y);
        EXPECT_EQ(t["scale"], c.scale);
        EXPECT_EQ(t["align"], "center");
    }
    // A second race, won: the three texts of a win.
    RaceGame win;
    win.record().unlockedRaces[2] = 0;
    win.enterAndStart();
    win.countedCrossing();
    win.countedCrossing();
    Case won[] = {
        {"new best score! coins +1000", s.centerY + apex::race::kBestBelowCentre, apex::race::kRewardScale},
        {"unlocked new race! coins +5500", s.centerY - apex::race::kUnlockedAboveCentre, apex::race::kRewardScale},
        {"you win!", s.centerY, apex::race::kWinScale}};
    for (auto& c : won) {
        json t = win.text(c.text);
        ASSERT_FALSE(t.is_null()) << c.text;
        EXPECT_EQ(t["x"], s.centerX);
        EXPECT_EQ(t["y"], c.y);
        EXPECT_EQ(t["scale"], c.scale);
        EXPECT_EQ(t["align"], "center");
    }
}

TEST(RaceEnd, FadeAndReturnToTracksAfter3500) {
    RaceGame rg;
    rg.enterAndStart();
    Race& race = rg.race();
    rg.countedCrossing();
    rg.countedCrossing();
    double time = race.st.raceTime, rate = rg.record().ratingTimeMs;
    rg.step(1000);
    EXPECT_DOUBLE_EQ(rg.game().fader->alpha, 1);
    // Race time and ratingTimeMs stand still; the cars can still be driven.
    rg.run("key up down");
    rg.step(1000);
    EXPECT_EQ(rg.scene()->race().st.raceTime, time);
    EXPECT_EQ(rg.record().ratingTimeMs, rate);
    EXPECT_GT(rg.st().carSpeed, 0);
    rg.step(1490);
    EXPECT_EQ(rg.engine().scenes().currentName(), "play");
    rg.step(20);
    EXPECT_EQ(rg.engine().scenes().currentName(), "tracks");
    EXPECT_FALSE(rg.engine().scenes().exists("play"));
    // Hide saved the result.
    std::string stored, error;
    ASSERT_TRUE(rg.engine().files().readText("playerData.txt", stored, error));
    EXPECT_EQ(json::parse(stored)["coins"], rg.record().coins);
}

TEST(RaceEnd, RatingPromptAndBothAnswers) {
    struct Case {
        double ratingTimeMs;
        int answer;  // 0: no prompt expected, else the button clicked
        double ratetimeAfter;
        bool urlOpened;
    } cases[] = {
        {299999, 0, 299999, false},
        {300000, 1, 0, false},
        {400000, 2, -6000000000.0, true},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.ratingTimeMs);
        RaceGame rg;
        rg.enterAndStart();
        rg.countedCrossing(true);  // won or lost alike
        rg.countedCrossing();
        rg.record().ratingTimeMs = c.ratingTimeMs;
        rg.countedCrossing();
        json a = rg.alert();
        if (c.answer == 0) {
            EXPECT_TRUE(a.is_null());
            continue;
        }
        EXPECT_EQ(a["title"], "Do you like this game?");
        EXPECT_EQ(a["message"], "It seems you've really enjoyed playing. Why don't you download more Games? :-)");
        EXPECT_EQ(a["buttons"], json({"later", "LET'S DO IT!"}));
        rg.engine().dump();  // forget the URLs opened so far
        rg.run("alert " + std::to_string(c.answer));
        EXPECT_EQ(rg.record().ratingTimeMs, c.ratetimeAfter);
        std::string stored, error;
        ASSERT_TRUE(rg.engine().files().readText("playerData.txt", stored, error));
        EXPECT_EQ(json::parse(stored)["ratetime"].get<double>(), c.ratetimeAfter);
        json urls = rg.engine().dump()["urls"];
        EXPECT_EQ(urls.size(), c.urlOpened ? 1u : 0u);
        if (c.urlOpened) {
            EXPECT_EQ(urls[0], rg.game().config.appUrl);
        }
    }
}
