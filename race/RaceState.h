// The variables of one race, by the names the race rules use. resetRace gives
// every one its start value when the race screen is shown.
#pragma once

#include <array>

#include <nlohmann/json.hpp>

#include "race/Crossings.h"
#include "race/Tuning.h"

namespace apex::race {

// The countdown's four steps, in the order they are shown.
constexpr std::array<const char*, 4> kCountdownSteps = {"3", "2", "1", "go!"};

struct RaceState {
    // Frame clock and countdown.
    double frameDelta = 0, lastFrameTime = 0;
    double countdownClock = 0;
    bool countdownArmed = false;
    std::array<bool, 4> countdownShown{};  // "3", "2", "1", "go!"
    double raceTime = 0;                   // ms

    // The player's car.
    double carSpeed = 0;
    double carAccel = 0, carBraking = 0, carTopSpeed = 0, carSteering = 0;
    bool accelHeld = false, brakeHeld = false, leftHeld = false, rightHeld = false;

    // The opponent.
    double opponentSpeed = 0;
    double opponentAccel = 0, opponentCornerBraking = 0, opponentTopSpeed = 0, opponentSteering = kOpponentSteering;
    int nextPoint = 1;

    // Contacts, laps and the result.
    int carRoadContacts = 0, opponentRoadContacts = 0;
    bool carOnRoad = true, opponentOnRoad = true;
    bool carOnObstacle = false;
    bool opponentOnObstacle = false;  // cleared at the end of an obstacle contact; nothing sets it
    int playerLap = 1, opponentLap = 1;
    bool playerFinished = false, opponentWon = false;
    // How far each car is over the finish and unlock lines (Crossings.h).
    CarCrossings playerCrossings, opponentCrossings;

    // Display.
    double markTimer = 200, readoutTimer = 200;
    double engineVolume = 0.1;

    nlohmann::json toJson() const {
        return {{"frameDelta", frameDelta},
                {"lastFrameTime", lastFrameTime},
                {"countdownClock", countdownClock},
                {"countdownArmed", countdownArmed},
                {"countdownShown", countdownShown},
                {"raceTime", raceTime},
                {"carSpeed", carSpeed},
                {"carAccel", carAccel},
                {"carBraking", carBraking},
                {"carTopSpeed", carTopSpeed},
                {"carSteering", carSteering},
                {"accelHeld", accelHeld},
                {"brakeHeld", brakeHeld},
                {"leftHeld", leftHeld},
                {"rightHeld", rightHeld},
                {"opponentSpeed", opponentSpeed},
                {"opponentAccel", opponentAccel},
                {"opponentCornerBraking", opponentCornerBraking},
                {"opponentTopSpeed", opponentTopSpeed},
                {"opponentSteering", opponentSteering},
                {"nextPoint", nextPoint},
                {"carRoadContacts", carRoadContacts},
                {"opponentRoadContacts", opponentRoadContacts},
                {"carOnRoad", carOnRoad},
                {"opponentOnRoad", opponentOnRoad},
                {"carOnObstacle", carOnObstacle},
                {"opponentOnObstacle", opponentOnObstacle},
                {"playerLap", playerLap},
                {"opponentLap", opponentLap},
                {"playerFinished", playerFinished},
                {"opponentWon", opponentWon},
                {"markTimer", markTimer},
                {"readoutTimer", readoutTimer},
                {"engineVolume", engineVolume}};
    }
};

}  // namespace apex::race
