/*
 * Gives one game its menu screens first, then its race screen.
 */
#include "app/AllScreens.h"

#include "race/Registration.h"
#include "screens/Registration.h"

namespace apex {

void registerAllScreens(Game& game) {
    registerMenuScreens(game);
    registerRaceScreen(game);
}

}  // namespace apex
