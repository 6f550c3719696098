// The race screen "play".
#pragma once

namespace apex {
class Game;
void registerRaceScreen(Game& game);
}  // namespace apex
