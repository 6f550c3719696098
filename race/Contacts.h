// What happens because a car touches something: road and obstacle contacts,
// the blockade behind the start, the lap count of both cars and the end of
// the race with its rewards.
#pragma once

#include "platform/Events.h"

namespace levels {
struct TrackObject;
}

namespace apex::race {

struct Race;

// A tagged obstacle that is none of the three lines.
bool isObstacle(const levels::TrackObject& other);

// The contact handlers of the two cars. `other` is the track object touched,
// null when the other body is no track object (the player's car).
void onPlayerContact(Race& race, plat::ContactPhase phase, const levels::TrackObject* other);
void onOpponentContact(Race& race, plat::ContactPhase phase, const levels::TrackObject* other);

// A touch of the unlock line: the blockade loses its body 50 ms later, outside
// the contact handler.
void openBlockadeLater(Race& race);

// The player's second crossing: best time, rewards, texts, the way back.
void endRace(Race& race);

}  // namespace apex::race
