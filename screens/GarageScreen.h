// The garage "garage": the eleven cars of the catalogue with two arrows; for
// each the picture, three rows of ten stat bars, and one of three endings:
// price, balance and the buy button (not owned), the drive button (owned),
// or "you will drive this car" (the car driven). Short of coins, the player
// may be offered a rewarded video worth 1000 coins.
//
// Keyboard: Left and Right are the arrows, Enter is the buy or drive button,
// whichever is shown.
#pragma once

#include <array>
#include <memory>

#include "screens/MenuScreen.h"
#include "shell/BitmapText.h"

namespace apex {

// Prices of cars 1..11 in coins.
extern const std::array<long long, 11> kCarPrices;

class GarageScreen : public MenuScreen {
public:
    explicit GarageScreen(Game& game);
    void create() override;
    void beforeShow() override;
    void afterShow() override;
    void beforeHide() override;
    void destroy() override;
    void onBackKey() override { backToMainMenu(); }

    static constexpr int kBars = 10;
    static constexpr long long kRewardCoins = 1000;
    static constexpr double kRewardDelayMs = 1200;

private:
    struct Shared {
        bool refresh = false;  // outlives the screen: the reward timer sets it
    };
    void buildCatalogue();
    void frame();
    void refresh();
    void arrow(const plat::Obj& button, int step);
    void drive();
    void buy();
    void purchase(int car);
    static void offerVideo(Game& game, const std::weak_ptr<Shared>& shared);
    int stat(int row) const;
    nlohmann::json dump() const;

    plat::Obj back_, left_, right_, buy_, drive_;
    std::array<std::array<plat::Obj, kBars>, 3> bars_;
    GlyphSlot label_[3], price_, balance_, driven_;
    GlyphSlot carLine_, wallet_;  // the car's name and state at the top; the coins at the top right
    int selected_ = 1;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace apex
