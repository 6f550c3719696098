// The player record: defaults, the first-run test and repairs of a partial record.
#include <gtest/gtest.h>

#include "shell/PlayerRecord.h"

using namespace apex;
using nlohmann::json;

// Passes stored JSON to openPlayerRecord and checks the three outcomes: a first run that takes
// every default, a good record kept whole, and a damaged one repaired field by field. The 5 passed
// along is the number of tracks, which bounds the chosen track. The race numbering that the
// record's unlocked list relies on is checked both ways at the end.
TEST(PlayerRecord, FirstRunFillsEveryDefault) {
    for (const json& stored : {json::object(), json{{"musicOn", false}, {"coins", 500}}, json{{"musicOn", "yes"}}}) {
        auto r = openPlayerRecord(stored, 5);
        EXPECT_TRUE(r.firstRun);
        EXPECT_EQ(r.data, PlayerData::defaults());
    }
    PlayerData d = PlayerData::defaults();
    EXPECT_EQ(d.best[1], 99999);
    EXPECT_EQ(d.best[10], 99999);
    EXPECT_EQ(d.car[1], 1);
    EXPECT_EQ(d.car[2], 0);
    EXPECT_EQ(d.unlockedRaces[1], 1);
    EXPECT_EQ(d.unlockedRaces[2], 0);
    // Every car's stats from the first-run table, car n from its row n.
    for (int n = 1; n <= kCars; ++n) {
        // The record's lists are used from index 1 and the table from 0, hence the shift.
        const CarStats& s = kCarStatsTable[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ((std::array{d.acc[n], d.spd[n], d.brk[n]}), (std::array{s.acc, s.spd, s.brk})) << "car " << n;
    }
}

TEST(PlayerRecord, AStoredRecordKeepsItsValuesAndOwnStats) {
    PlayerData p = PlayerData::defaults();
    p.coins = 12345;
    p.best[3] = 45.3;
    // Too large for 32 bits, so it also shows that the time is stored with its full range.
    p.ratingTimeMs = -6000000000;
    p.acc[4] = 9;  // a record created with other stats keeps them
    p.chosen = 4;
    p.car[4] = 1;
    p.unlockedRaces[7] = 1;
    p.difficulty = 2;
    // Goes through text and back, as a record does between two launches.
    auto r = openPlayerRecord(json::parse(p.toJson().dump()), 5);
    EXPECT_FALSE(r.firstRun);
    EXPECT_TRUE(r.repairs.empty());
    EXPECT_EQ(r.data, p);
}

TEST(PlayerRecord, DamagedFieldsGetTheirDefaultOnly) {
    struct Case {
        const char* field;
        json value;  // null: the field is missing
    } cases[] = {
        {"chosen", 0},
        {"chosen", 12},
        {"chosen", "3"},
        {"chosen", nullptr},
        {"trackchosen", 6},
        {"difficulty", 4},
        {"coins", -5},
        {"coins", 2.5},
        {"best", json::array({1, 2})},
        {"car", json::array({1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"var", "all"},
        {"acc", json::array({11, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})},
        {"ratetime", "soon"},
        {"soundsOn", 1},
    };
    for (auto& c : cases) {
        PlayerData p = PlayerData::defaults();
        p.coins = 777;
        // Nothing ties one repair to another: when "car" is reset, car 3 is no longer owned, yet
        // chosen stays 3 and a single repair is reported.
        p.chosen = 3;
        p.car[3] = 1;
        p.best[2] = 61.2;
        json stored = p.toJson();
        if (c.value.is_null())
            stored.erase(c.field);
        else
            stored[c.field] = c.value;
        auto r = openPlayerRecord(stored, 5);
        ASSERT_FALSE(r.firstRun);
        ASSERT_EQ(r.repairs.size(), 1u) << c.field;
        EXPECT_NE(r.repairs[0].find(c.field), std::string::npos);
        // The damaged field is back at its default; every other field is kept.
        json got = r.data.toJson(), want = p.toJson();
        // The expected record is the undamaged one with this single field put back to its default.
        want[c.field] = PlayerData::defaults().toJson()[c.field];
        EXPECT_EQ(got, want) << c.field << " = " << c.value;
    }
}

TEST(PlayerRecord, RaceIndexBothWays) {
    struct Case {
        int difficulty, track, race;
    } cases[] = {{1, 1, 1}, {1, 5, 5}, {2, 1, 6}, {2, 5, 10}, {3, 1, 11}, {3, 5, 15}};
    // The race is (difficulty - 1) * 5 + track: tier 3, track 1 gives 2 * 5 + 1 = 11. Back again,
    // (11 - 1) / 5 = 2 with remainder 0, so tier 3, track 1.
    for (auto c : cases) {
        EXPECT_EQ(raceIndex(5, c.difficulty, c.track), c.race);
        EXPECT_EQ(tierOfRace(5, c.race), c.difficulty);
        EXPECT_EQ(trackOfRace(5, c.race), c.track);
    }
}
