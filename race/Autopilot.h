// The autopilot: drives the player's car along the racing line (the path
// points) through the same four control flags a player uses, for demos, soak
// runs and track checks. Where the straight to the next point would cut across
// the grass inside a bend, it takes the nearest heading that keeps to the road.
//
// With --autopilot the game goes straight from the first screen into a race
// and ends the program after it:
//   apexloop --headless --autopilot [--set track=N] [--set tier=N] [--set car=N]
//            [--set races=N]
// track (1..max_missions), tier (1..3) and car (1..11) default to the player
// record's selection; races (default 1) races are run one after another.
// Each race prints one line:
//   race result: track=3 tier=2 car=11 outcome=won time=83.4 best=83.4 coins=+8000
// outcome is won or lost; a race not finished within 15 minutes of race time
// prints outcome=unfinished, a track that cannot be loaded outcome=failed,
// and both end the program with exit status 1.
//
// With --autodrive the menus are the player's (or whatever drives them from
// outside, like the window check): the autopilot only drives the car in every
// race entered, each finished race prints its line, and the program goes on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Display.h"

namespace apex {
class Game;
}

namespace apex::race {

struct Race;

// Per race: which path point the car heads for, and getting unstuck.
class AutopilotDriver {
public:
    void reset();
    // Sets the four flags for the next frame. Runs after the frame handlers.
    void drive(Race& race);
    int target() const { return target_; }

private:
    void follow(Race& race);
    // Where the road is, in track coordinates, on a grid of kCell units, made
    // once a race from the road pieces' sensor shapes.
    void mapRoad(Race& race);
    bool onRoad(double x, double y) const;
    // True when the straight ahead of (x, y) on `bearing` stays on the road for `length`.
    bool clearAhead(double x, double y, double bearing, double length) const;
    // A bit a cell, in tiles of 8 × 8 cells, a word each, row by row: the
    // probes along a straight ahead, a few cells apart, fall in a few tiles,
    // where a map kept row by row would have them in another row (another
    // trip to memory) nearly every probe.
    // Cells inside the map are never negative, so these are shifts and masks.
    static constexpr int kTile = 8;
    static constexpr unsigned kTileU = kTile;
    std::size_t tileOf(int i, int j) const {
        return static_cast<std::size_t>(static_cast<unsigned>(j) / kTileU) * static_cast<std::size_t>(tilesW_) +
               static_cast<unsigned>(i) / kTileU;
    }
    static unsigned bitOf(int i, int j) {
        return static_cast<unsigned>(j) % kTileU * kTileU + static_cast<unsigned>(i) % kTileU;
    }
    // Cell (i, j), inside the map.
    bool roadAt(int i, int j) const { return road_[tileOf(i, j)] >> bitOf(i, j) & 1; }
    std::vector<std::uint64_t> road_;
    int roadW_ = 0, roadH_ = 0, tilesW_ = 0;
    double roadX0_ = 0, roadY0_ = 0;
    bool roadMapped_ = false;
    int target_ = 1;
    std::vector<const plat::DisplayObject*> points_;  // p1 .. pN of this race's track
    double slowFor_ = 0;                              // ms the car has stayed near (heldX_, heldY_) while driving
    double heldX_ = 0, heldY_ = 0;
    double reverseFor_ = 0;  // ms left of backing away from something
    bool reverseRight_ = false;
};

// The run of races the autopilot plays when the game starts with --autopilot,
// or (--autodrive) the races the player starts.
class AutopilotRun {
public:
    explicit AutopilotRun(Game& game);
    // Every frame from start-up on: the first starts the first race, and each
    // return to "tracks" starts the next one or ends the program. Nothing when
    // the player starts the races.
    void onFrame();
    void raceEnded(Race& race, double time, long long coinsWon);
    void raceFailed(const std::string& why);
    void raceUnfinished(Race& race);

private:
    void startRace();
    void end(int status);
    // The race the player's menus chose, when they choose.
    void takePlayersSelection();
    std::string selection() const;
    Game& game_;
    int track_ = 0, tier_ = 0, car_ = 0;
    int races_ = 1, started_ = 0, finished_ = 0;
    bool racing_ = false, done_ = false;
    // The record's own selection, given back when the run is over.
    int savedTrack_ = 1, savedTier_ = 1, savedCar_ = 1;
};

}  // namespace apex::race
