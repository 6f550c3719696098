// The player record: coins, cars, selections, best times, progression flags
// and the car stats, kept in the store as "playerData.txt".
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace plat {
class Store;
}

namespace apex {

// A fixed-size table indexed from 1, as the game counts tracks, cars and races.
template <class T, int N>
struct Table1 {
    std::array<T, N> v{};
    T& operator[](int i) { return v.at(static_cast<std::size_t>(i - 1)); }
    const T& operator[](int i) const { return v.at(static_cast<std::size_t>(i - 1)); }
    static constexpr int size() { return N; }
    bool operator==(const Table1&) const = default;
};

constexpr int kCars = 11;
constexpr int kBestSlots = 10;
constexpr int kRaceFlags = 100;
constexpr double kNoBestTime = 99999;
constexpr const char* kPlayerRecordName = "playerData.txt";

struct CarStats {
    int acc, spd, brk;
};
// First-run stats of the eleven cars.
extern const std::array<CarStats, kCars> kCarStatsTable;
// The picture of car `car` (1 to kCars), in the garage and on the track:
// "Images/car10.png" to "Images/car20.png".
inline std::string carPicture(int car) { return "Images/car" + std::to_string(car + 9) + ".png"; }

struct PlayerData {
    bool musicOn = true;  // first-run marker
    bool soundsOn = true;
    double ratingTimeMs = 0;  // ms raced toward the rating prompt; holds -6000000000 exactly
    Table1<double, kBestSlots> best;
    Table1<int, kCars> acc, spd, brk;
    long long coins = 0;
    int chosen = 1;
    int selectedTrack = 1;
    int difficulty = 1;
    Table1<int, kCars> car;
    Table1<int, kRaceFlags> unlockedRaces;

    static PlayerData defaults();
    nlohmann::json toJson() const;
    bool operator==(const PlayerData&) const = default;
};

// Race index r = max_missions × (difficulty − 1) + track, and back.
int raceIndex(int maxMissions, int difficulty, int track);
int tierOfRace(int maxMissions, int race);
int trackOfRace(int maxMissions, int race);

// Opening the record at start-up. A record with the first-run marker set
// keeps every valid field; a missing, wrong-typed or out-of-range field gets
// its default, with one console line per field.
struct OpenedRecord {
    PlayerData data;
    bool firstRun = false;
    std::vector<std::string> repairs;  // console lines
};
OpenedRecord openPlayerRecord(const nlohmann::json& stored, int maxMissions);

}  // namespace apex
