// The outlines of the two car pictures (64 × 128, nose up): eight points each,
// convex, in content units around the picture's centre. car1b is the body of
// every car the player drives, car5 the opponent's. The track builder
// (tools/tracks) reads both from this file into every track's catalogue and
// the track checker holds the tracks to them, so they stay plain tables.
#pragma once

namespace levels {

inline constexpr double kPlayerCarOutline[8][2] = {{-1, -63}, {19, -56}, {25, -32},  {25, 49},
                                                   {2, 58},   {-26, 49}, {-27, -33}, {-21, -55}};
inline constexpr double kOpponentCarOutline[8][2] = {{-1, -64}, {17, -59}, {28, -43},  {26, 46},
                                                     {2, 56},   {-25, 47}, {-31, -43}, {-20, -59}};

}  // namespace levels
