/*
 * Registers four screen names, each with a factory that builds a new StandInScene per call.
 */
#include "screens/register.h"

#include "shell/Game.h"
#include "shell/Screens.h"

namespace apex {

void registerMenuScreens(Game& game) {
    for (const char* name : {"menu", "menu2", "tracks", "garage"})
        addScreen(game, name, [](Game&) { return std::make_unique<StandInScene>(); });
}

}  // namespace apex
