// Application settings, applied by the platform before any game code runs.
#pragma once

namespace apex::edit {

// Played in landscape: 1280 units wide, 720 high, origin top-left, y down.
constexpr double contentWidth = 1280;
constexpr double contentHeight = 720;
constexpr int fps = 60;
constexpr bool showRuntimeErrors = true;
constexpr const char *trackImagesFolder = "Images";

} // namespace apex::edit
