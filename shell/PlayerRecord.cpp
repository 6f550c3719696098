/*
 * Builds the default player record, writes it as JSON and reads a stored one back field by field.
 * openPlayerRecord starts from the defaults and lets a Repairer overwrite each field whose stored
 * value passes its check, so a rejected field keeps the default already there and adds a repair
 * line. The keys in toJson and openPlayerRecord must stay the same, or a saved field reads as
 * missing. Races are numbered from 1 across the difficulties, and three small functions convert
 * between that number and its parts.
 */
#include "shell/PlayerRecord.h"

#include <cmath>

namespace apex {

using nlohmann::json;

// Row n - 1 belongs to car n. Values must stay within 1 to 10, the range openPlayerRecord accepts,
// or a saved default would be rejected at the next opening.
const std::array<CarStats, kCars> kCarStatsTable = {{
    {1, 1, 2},
    {2, 2, 2},
    {3, 2, 3},
    {4, 3, 2},
    {5, 3, 3},
    {4, 6, 4},
    {5, 5, 5},
    {7, 5, 6},
    {7, 6, 7},
    {7, 8, 7},
    {10, 10, 10},
}};

PlayerData PlayerData::defaults() {
    PlayerData p;
    p.musicOn = true;
    p.soundsOn = true;
    p.ratingTimeMs = 0;
    // The filler is finite and not negative, so an unset slot passes the check in times() when
    // read back.
    p.best.v.fill(kNoBestTime);
    for (int n = 1; n <= kCars; ++n) {
        p.acc[n] = kCarStatsTable[n - 1].acc;
        p.spd[n] = kCarStatsTable[n - 1].spd;
        p.brk[n] = kCarStatsTable[n - 1].brk;
    }
    p.coins = 0;
    p.chosen = 1;
    p.selectedTrack = 1;
    p.difficulty = 1;
    p.car.v.fill(0);
    // Matches chosen = 1 above; race 1 below is likewise difficulty 1, track 1.
    p.car[1] = 1;
    p.unlockedRaces.v.fill(0);
    p.unlockedRaces[1] = 1;
    return p;
}

namespace {
// Whole numbers go to the file as integers, others as shortest round-trip doubles.
json number(double v) {
    // Under 9e15, which is below 2^53, the cast to long long is exact. NaN fails the first test
    // and infinity the second, so neither reaches the cast.
    if (std::floor(v) == v && std::fabs(v) < 9e15) return static_cast<long long>(v);
    return v;
}

template <class T, int N>
json table(const Table1<T, N>& t) {
    json a = json::array();
    for (const T& x : t.v) a.push_back(number(static_cast<double>(x)));
    return a;
}
}  // namespace

json PlayerData::toJson() const {
    return {
        {"musicOn", musicOn},
        {"soundsOn", soundsOn},
        {"ratetime", number(ratingTimeMs)},
        {"best", table(best)},
        {"acc", table(acc)},
        {"spd", table(spd)},
        {"brk", table(brk)},
        {"coins", coins},
        {"chosen", chosen},
        {"trackchosen", selectedTrack},
        {"difficulty", difficulty},
        {"car", table(car)},
        {"var", table(unlockedRaces)},
    };
}

// With 10 missions, difficulty 2 and track 3 give 10 * 1 + 3 = 13.
int raceIndex(int maxMissions, int difficulty, int track) { return maxMissions * (difficulty - 1) + track; }

// Division rounding up, so a tier's last race stays in it: with 10 missions, race 10 gives 19 / 10
// = 1 and race 11 gives 20 / 10 = 2.
int tierOfRace(int maxMissions, int race) { return (race + maxMissions - 1) / maxMissions; }

// Race 10 of 10 missions gives 10 - 0 = 10, not the 0 a plain remainder would give.
int trackOfRace(int maxMissions, int race) { return race - maxMissions * (tierOfRace(maxMissions, race) - 1); }

namespace {
// Accepts 3.0 as 3. The range is tested on the double first, so a huge value never reaches the
// conversion to long long; integers are then read exactly and tested again.
bool wholeInRange(const json& j, long long lo, long long hi, long long& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    if (std::floor(d) != d || d < static_cast<double>(lo) || d > static_cast<double>(hi)) return false;
    out = j.is_number_integer() ? j.get<long long>() : static_cast<long long>(d);
    return out >= lo && out <= hi;
}

struct Repairer {
    const json& stored;
    std::vector<std::string>& repairs;

    // A key holding JSON null still gives a pointer, so it is reported as a wrong value, not as
    // missing.
    const json* field(const char* name) {
        auto it = stored.find(name);
        return it == stored.end() ? nullptr : &*it;
    }
    void note(const char* name, const char* what) {
        repairs.push_back(std::string("player record: field '") + name + "' " + what + "; using its default");
    }

    void flag(const char* name, bool& target) {
        const json* j = field(name);
        if (j && j->is_boolean())
            target = j->get<bool>();
        else
            note(name, j ? "is not true or false" : "is missing");
    }
    void finite(const char* name, double& target) {
        const json* j = field(name);
        // Negative numbers pass, since ratingTimeMs may hold them.
        if (j && j->is_number() && std::isfinite(j->get<double>()))
            target = j->get<double>();
        else
            note(name, j ? "is not a number" : "is missing");
    }
    void whole(const char* name, long long lo, long long hi, long long& target) {
        const json* j = field(name);
        long long v;
        if (j && wholeInRange(*j, lo, hi, v))
            target = v;
        else
            note(name, j ? "is out of range or not a whole number" : "is missing");
    }
    void whole(const char* name, int lo, int hi, int& target) {
        // Starts from the current target, so a rejected value writes the default back unchanged.
        long long v = target;
        whole(name, static_cast<long long>(lo), static_cast<long long>(hi), v);
        target = static_cast<int>(v);
    }
    template <int N>
    void wholes(const char* name, long long lo, long long hi, Table1<int, N>& target) {
        const json* j = field(name);
        if (!j || !j->is_array() || j->size() != static_cast<std::size_t>(N)) {
            note(name, j ? "is not a list of the right length" : "is missing");
            return;
        }
        // Filled aside and copied only when complete: one bad entry drops the whole list, never
        // leaving a mix of stored and default values.
        Table1<int, N> t;
        for (int i = 0; i < N; ++i) {
            long long v;
            if (!wholeInRange((*j)[i], lo, hi, v)) {
                note(name, "holds a value out of range");
                return;
            }
            t.v[i] = static_cast<int>(v);
        }
        target = t;
    }
    void times(const char* name, Table1<double, kBestSlots>& target) {
        const json* j = field(name);
        if (!j || !j->is_array() || j->size() != static_cast<std::size_t>(kBestSlots)) {
            note(name, j ? "is not a list of the right length" : "is missing");
            return;
        }
        Table1<double, kBestSlots> t;
        for (int i = 0; i < kBestSlots; ++i) {
            const json& x = (*j)[i];
            if (!x.is_number() || !std::isfinite(x.get<double>()) || x.get<double>() < 0) {
                note(name, "holds a value that is not a time");
                return;
            }
            t.v[i] = x.get<double>();
        }
        target = t;
    }
};
}  // namespace

OpenedRecord openPlayerRecord(const json& stored, int maxMissions) {
    OpenedRecord out;
    out.data = PlayerData::defaults();
    auto marker = stored.is_object() ? stored.find("musicOn") : stored.end();
    // First run: no marker (or a false one) fills every default.
    if (!stored.is_object() || marker == stored.end() || !marker->is_boolean() || !marker->get<bool>()) {
        out.firstRun = true;
        return out;
    }
    Repairer r{stored, out.repairs};
    PlayerData& p = out.data;
    // musicOn needs no reading: this point is reached only when it is true, which is also its
    // default.
    r.flag("soundsOn", p.soundsOn);
    r.finite("ratetime", p.ratingTimeMs);
    r.times("best", p.best);
    r.wholes("acc", 1, 10, p.acc);
    r.wholes("spd", 1, 10, p.spd);
    r.wholes("brk", 1, 10, p.brk);
    r.whole("coins", 0LL, 9000000000000000LL, p.coins);
    r.whole("chosen", 1, kCars, p.chosen);
    // A stored track above the caller's maxMissions falls back to track 1.
    r.whole("trackchosen", 1, maxMissions, p.selectedTrack);
    r.whole("difficulty", 1, 3, p.difficulty);
    r.wholes("car", 0, 1, p.car);
    r.wholes("var", 0, 1, p.unlockedRaces);
    return out;
}

}  // namespace apex
