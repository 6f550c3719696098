/*
 * Binds each menu scene name to a function that builds its screen. The names are the ones other
 * screens pass to leaveTo, and "menu2" is also written out in MenuScreen::backToMainMenu, so
 * renaming a scene means changing those places too.
 */
#include "screens/Registration.h"

#include "screens/GarageScreen.h"
#include "screens/HelpScreen.h"
#include "screens/MainMenu.h"
#include "screens/RecordsScreen.h"
#include "screens/SettingsScreen.h"
#include "screens/TitleScreen.h"
#include "screens/TrackScreen.h"
#include "shell/Game.h"
#include "shell/Screens.h"

namespace apex {

// The lambdas capture nothing and get the game as an argument, so they hold no reference of their
// own.
void registerMenuScreens(Game& game) {
    addScreen(game, "menu", [](Game& g) { return std::make_unique<TitleScreen>(g); });
    addScreen(game, "menu2", [](Game& g) { return std::make_unique<MainMenuScreen>(g); });
    addScreen(game, "tracks", [](Game& g) { return std::make_unique<TrackScreen>(g); });
    addScreen(game, "garage", [](Game& g) { return std::make_unique<GarageScreen>(g); });
    addScreen(game, "records", [](Game& g) { return std::make_unique<RecordsScreen>(g); });
    addScreen(game, "settings", [](Game& g) { return std::make_unique<SettingsScreen>(g); });
    addScreen(game, "help", [](Game& g) { return std::make_unique<HelpScreen>(g); });
}

}  // namespace apex
