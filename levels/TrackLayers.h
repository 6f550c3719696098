// The six layers of every track, in their fixed order: the race picks them by
// these names, track files name them by the texts.
#pragma once

#include <array>
#include <cstddef>

namespace levels {

enum class TrackLayer { Relative = 1, Road, Objects, Enemy, Path, Player };

inline constexpr std::array<TrackLayer, 6> kLayers = {TrackLayer::Relative, TrackLayer::Road, TrackLayer::Objects,
                                                      TrackLayer::Enemy,    TrackLayer::Path, TrackLayer::Player};
inline constexpr std::array<const char*, 6> kLayerNames = {"relative", "road", "objects", "enemy", "path", "player"};

// Its place in the order, 0 to 5.
constexpr std::size_t layerIndex(TrackLayer layer) { return static_cast<std::size_t>(layer) - 1; }
constexpr const char* layerName(TrackLayer layer) { return kLayerNames[layerIndex(layer)]; }

}  // namespace levels
