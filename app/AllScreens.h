// Every screen of the game by name: the menus and the race.
#pragma once

namespace apex {
class Game;
// "menu", "menu2", "tracks", "garage" and "play".
void registerAllScreens(Game& game);
}  // namespace apex
