// The race's camera as the player sees it. The rules keep the car at the
// screen's centre (centreOnCar); this only moves the picture of the world:
// "look-ahead" shows the world a little smaller and leads the car in its
// direction of travel more the faster it goes, through the display's view, so every position the rules, the
// contacts and the dump read is the same with either camera.
#pragma once

#include <string>

namespace apex::race {

struct Race;

enum class CameraMode { Centred, LookAhead };
CameraMode cameraMode(const std::string& configValue);  // anything unknown: centred
const char* toString(CameraMode mode);                  // "centred", "look-ahead"

// How far the look-ahead view has come toward its full lead, eased in time.
struct CameraState {
    CameraMode mode = CameraMode::Centred;
    double leadX = 0, leadY = 0;  // share of the full lead along x and y, -1..1
};

// The objects of the world drawn through the view; the rest (texts,
// controls, the fade) stays where it is.
void markWorldInView(Race& race);
// Each frame after the rules: the view for this frame.
void updateCamera(Race& race);
// The view back to none (the menus are drawn as they are).
void resetCamera(Race& race);

}  // namespace apex::race
