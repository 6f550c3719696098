// The menu screens: "menu" (title), "menu2" (main menu), "tracks", "garage".
#pragma once

namespace apex {
class Game;
void registerMenuScreens(Game& game);
}  // namespace apex
