// The six layers of every track, in the order of the file (numbers 1 to 6).
// The level loader, the race and the track checker use this table; the track
// builder (tools/tracks) reads it from this file, so it stays one plain list
// of quoted names.
#pragma once

#include <array>

namespace levels {

inline constexpr std::array<const char*, 6> kLayerNames = {"relative", "road", "objects", "enemy", "path", "player"};

}  // namespace levels
