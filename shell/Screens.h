// The game's screens by name. The first screen to load computes the screen
// metrics.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Scenes.h"

namespace apex {

class Game;

using ScreenFactory = std::function<std::unique_ptr<plat::Scene>(Game&)>;
void addScreen(Game& game, const std::string& name, ScreenFactory factory);

// A blank screen: stands in for a screen in tests.
class StandInScene : public plat::Scene {};

}  // namespace apex
