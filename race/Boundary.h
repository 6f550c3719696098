// The edge of a track: a solid boundary round the area the track's art covers,
// so that no car can leave the drawn track for the empty ground beyond. It is
// part of the race, not of the track: the track's layers keep exactly the
// objects of its description.
#pragma once

#include <optional>
#include <vector>

#include "levels/LevelLoader.h"
#include "platform/Engine.h"

namespace apex::race {

// A rectangle on the track, x to the right and y downwards.
struct ArtArea {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// The rectangle round every road piece and every object of the objects layer
// as drawn (size, scale and rotation), where they stand now; none for a track
// without either.
std::optional<ArtArea> artArea(levels::LoadedTrack& track);

// Four solid walls just outside `area`, overlapping at the corners: invisible,
// static, touched by both cars and by nothing else. They report no contacts
// the race acts on; the camera moves them with the track.
std::vector<plat::Obj> makeBoundary(plat::Engine& engine, const ArtArea& area);

}  // namespace apex::race
