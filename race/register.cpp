/*
 * Registers the "play" screen with a factory that makes a new scene per call.
 */
#include "race/register.h"

#include "shell/Game.h"
#include "shell/Screens.h"

namespace apex {

void registerRaceScreen(Game& game) {
    addScreen(game, "play", [](Game&) { return std::make_unique<StandInScene>(); });
}

}  // namespace apex
