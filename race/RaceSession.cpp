/*
 * Puts the session's state into JSON for the dump, leaving the race's details to the current race.
 */
#include "race/RaceSession.h"

#include "race/RaceScene.h"

namespace apex::race {

const char* toString(RacePhase phase) {
    switch (phase) {
        case RacePhase::Waiting:
            return "waiting";
        case RacePhase::Playing:
            return "playing";
        case RacePhase::Paused:
            return "paused";
        case RacePhase::None:
            break;
    }
    return "";
}

// The session doesn't own current_, so a race must be forgotten before it is freed.
nlohmann::json RaceSession::dump() const { return current_ ? current_->dump() : nlohmann::json(nullptr); }

void RaceSession::addGlobals(nlohmann::json& globals) const {
    // Without the None test, toString would give an empty string here, not null.
    globals["gameState"] = phase_ == RacePhase::None ? nlohmann::json(nullptr) : nlohmann::json(toString(phase_));
}

}  // namespace apex::race
