// Application settings, applied by the platform before any game code runs.
#pragma once

namespace apex::app {

// Played in landscape: 1280 units wide, 720 high, origin top-left, y down.
constexpr double kCanvasWidth = 1280;
constexpr double kCanvasHeight = 720;
constexpr int kFramesPerSecond = 60;
constexpr bool kShowRuntimeErrors = true;
constexpr const char* kTrackImagesFolder = "Images";

}  // namespace apex::app
