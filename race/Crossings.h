// Crossing the finish and the unlock line the way the race runs. A crossing
// counts only when the car comes to the line from the side before it and goes
// on over it: reversing back over a line, or driving over it turned round,
// crosses nothing. Both cars follow the same rule.
#pragma once

#include <vector>

#include "platform/Display.h"
#include "platform/Events.h"

namespace apex::race {

// The way the race runs across a line: a unit vector on the screen.
struct DrivingDirection {
    double x = 0, y = -1;
};

// Across `line` (a picture laid across the road, its own x axis along the
// line): the line's normal, turned to agree with the racing line (`path`, the
// points in driving order) where that runs over the line; the stretch of the
// racing line nearest the line when none runs over it.
DrivingDirection drivingDirectionAcross(const plat::DisplayObject& line,
                                        const std::vector<const plat::DisplayObject*>& path);

// One car and one line, from the start of a contact to its end.
struct LinePassage {
    // The contact began on the near side without the car moving on over the
    // line (at rest, say, or pushed): whether it crossed is known at its end.
    bool pending = false;
};

// Each contact event of a car with a line. `carSpeed` is the car's signed
// speed along its heading. True when this event completes a crossing in the
// driving direction: at the start of a contact when the car comes from before
// the line moving on over it; at the end of a pending one when the car leaves
// beyond it.
bool crossesForward(LinePassage& passage, plat::ContactPhase phase, const plat::DisplayObject& line,
                    DrivingDirection direction, const plat::DisplayObject& car, double carSpeed);

// Per car: its passages of the two lines and whether it has crossed the
// unlock line since its last counted finish crossing (not yet at the start:
// the first lap from the grid needs it too).
struct CarCrossings {
    LinePassage unlock, finish;
    bool passedUnlock = false;
};

}  // namespace apex::race
