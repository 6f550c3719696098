// What outlasts a single race: where the race stands, and which race is on
// screen. The race screen keeps one session from start-up on; the phase of the
// last race stays after its screen is gone, as the dump shows it.
#pragma once

#include <nlohmann/json.hpp>

namespace apex::race {

struct Race;

// None until the first race starts; then waiting for the countdown, playing,
// paused. Finishing does not change it.
enum class RacePhase { None, Waiting, Playing, Paused };
const char* toString(RacePhase phase);  // "", "waiting", "playing", "paused"

class RaceSession {
public:
    RacePhase phase() const { return phase_; }
    void setPhase(RacePhase phase) { phase_ = phase; }

    // The race on screen, from its create to its destroy.
    void setCurrent(const Race* race) { current_ = race; }
    void forget(const Race* race) {
        if (current_ == race) current_ = nullptr;
    }
    // The dump's "race" section: the race on screen, or null.
    nlohmann::json dump() const;
    // The race's value of the dump's "globals": the phase, null before the first race.
    void addGlobals(nlohmann::json& globals) const;

    // The hint "R: back to the track" is shown once a run.
    bool recoveryHintShown = false;
    // The engine's volume while the pause dialog (or the help page from it)
    // keeps the engine silent.
    bool engineSilenced = false;
    double engineVolumeBeforePause = 0;

private:
    RacePhase phase_ = RacePhase::None;
    const Race* current_ = nullptr;
};

}  // namespace apex::race
