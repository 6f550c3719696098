/*
 * Puts a panel with a coin amount over a darkened screen and takes it down again after a given
 * time. showBonusCard() draws everything and returns at once; a timer does the closing. The amount
 * is only displayed here: the player's balance is left to the caller.
 */
#include "screens/BonusCard.h"

#include <memory>

#include "shell/Game.h"
#include "shell/NumberFormat.h"

namespace apex {

namespace {
constexpr double kCardW = 620, kCardH = 260, kTitleAbove = 50, kCoinsBelow = 50;
constexpr double kTitleScale = 0.8, kCoinsScale = 1.1;
}  // namespace

void showBonusCard(Game& game, long long coins, double ms) {
    struct Card {
        plat::GroupPtr group;
        GlyphSlot title, amount;
    };
    // Shared with the timer's callback, which holds the last reference once this function has
    // returned; the group and both text slots must live until the card closes.
    auto card = std::make_shared<Card>();
    plat::Display& d = game.engine.display();
    const ScreenMetrics& s = game.screen;
    card->group = d.makeGroup();
    plat::Obj shade = d.makeRect(s.centerX, s.centerY, s.screenWidth, s.screenHeight, card->group.get());
    shade->fill = {0, 0, 0, 0.6};
    plat::Obj panel = d.makeRect(s.centerX, s.centerY, kCardW, kCardH, card->group.get());
    panel->fill = {0.09, 0.11, 0.17, 1};
    panel->stroke = {1, 0.54, 0.12, 1};
    panel->strokeWidth = 6;
    TextOptions o;
    o.group = card->group.get();
    o.align = TextAlign::Center;
    o.scale = kTitleScale;
    game.displayText("bonus coins!", card->title, s.centerX, s.centerY - kTitleAbove, o);
    o.scale = kCoinsScale;
    o.style = 1;
    game.displayText("+" + formatNumber(double(coins)), card->amount, s.centerX, s.centerY + kCoinsBelow, o);
    // The console tells the card from an advert: only the card may stand where the video would.
    game.log("bonus card: +" + formatNumber(double(coins)) + " coins");
    // The texts were placed in the group, so they are removed through their slots before the group
    // itself is destroyed.
    game.engine.timers().after(ms, [&game, card] {
        game.removeText(card->title);
        game.removeText(card->amount);
        card->group->destroy();
        game.log("bonus card: closed");
    });
}

}  // namespace apex
