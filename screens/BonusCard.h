// The bonus card: what the window shows for the "free coins" offer, since a
// desktop has no video network. A panel in the menus' colours with the
// bitmap text, over everything, for as long as the video would take; the
// coins are paid when it goes.
#pragma once

namespace apex {

class Game;

void showBonusCard(Game& game, long long coins, double ms);

}  // namespace apex
