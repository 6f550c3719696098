/*
 * Lets the player browse the cars, buy one or choose the one to drive. Input changes the selection
 * or the player data and sets a shared refresh flag; frame() updates pictures, bars and arrows
 * every frame, but calls refresh() for the texts and buttons only when the flag is set. Purchases
 * and choices are saved at once. The rewarded-coins path runs apart from the screen: it holds the
 * game and a weak pointer to the flag, so it can finish after the garage is gone.
 */
#include "screens/GarageScreen.h"

#include <algorithm>

#include "screens/BonusCard.h"
#include "shell/Feedback.h"
#include "shell/Game.h"
#include "shell/NumberFormat.h"

namespace apex {

// Indexed by car number minus one, as are kCarNames and the catalogue, while the player data's
// arrays are indexed by the car number itself. All need an entry for each car up to kCars.
const std::array<long long, 11> kCarPrices = {0, 5000, 8000, 13000, 20000, 23000, 26000, 30000, 35000, 50000, 250000};

namespace {
constexpr plat::Color kBarOff{0.4, 0.4, 0.4, 1};
constexpr plat::Color kBarOn{1, 1, 1, 1};
const char* const kLabels[3] = {"acceleration", "top speed", "steering"};
// Cars 1..11 by name, from the first car to the fastest.
const std::array<const char*, 11> kCarNames = {"starter", "scout", "sprint",  "comet", "viper", "falcon",
                                               "cobra",   "storm", "phantom", "blaze", "apex"};
}  // namespace

GarageScreen::GarageScreen(Game& g) : MenuScreen(g, "garage") {}

void GarageScreen::buildCatalogue() {
    // The catalogue belongs to the game, not to this screen, so entries from an earlier create()
    // are dropped before the cars are added again.
    game.car.clear();
    for (int n = 1; n <= kCars; ++n) {
        CatalogueCar c;
        c.picture = picture(carPicture(n), layout::kCarPicture, layout::kCarPictureSize);
        // Every picture starts hidden at the same place; frame() reveals the selected one.
        c.picture->alpha = 0;
        c.picture->xScale = c.picture->yScale = layout::kCarPictureScale;
        c.acc = game.playerData.acc[n];
        c.spd = game.playerData.spd[n];
        c.brk = game.playerData.brk[n];
        c.cost = kCarPrices[n - 1];
        game.car.push_back(std::move(c));
    }
}

void GarageScreen::create() {
    const auto& s = game.screen;
    const double cx = s.centerX, cy = s.centerY;
    blackBackground();
    picture("Images/main_bg.png", cx, cy, s.screenWidth, s.screenHeight);
    picture("Images/bg.png", cx, cy, s.screenWidth, s.screenHeight);
    buildCatalogue();
    back_ = picture("Images/back.png", layout::kGarageBack, layout::kButtonSize);
    left_ = picture("Images/left.png", layout::kLeftArrow, layout::kArrowSize);
    right_ = picture("Images/right.png", layout::kRightArrow, layout::kArrowSize);
    buy_ = picture("Images/buy.png", layout::kForwardButton, layout::kButtonSize);
    drive_ = picture("Images/drive.png", layout::kForwardButton, layout::kButtonSize);
    buy_->alpha = 0;
    drive_->alpha = 0;
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < kBars; ++k) {
            // Placed from the first bar's width: every bar is the same image.
            using namespace layout;
            // The first bar of row 0 does not exist yet when it is placed, hence the 0. With a
            // width of 24, the third bar (k = 2) stands at cx - 130 + 48 = cx - 82.
            double w = k == 0 ? 0 : bars_[row][0]->width;
            bars_[row][k] = picture("Images/upgr.png", cx + kFirstBar.dx + k * w,
                                    cy + kFirstBar.dy + kStatRowStep * row, kBarSize.width, kBarSize.height);
            bars_[row][k]->tint = kBarOff;
        }
    game.addScreenDump("garage", [this] { return dump(); });
}

void GarageScreen::beforeShow() {
    using namespace layout;
    const double cx = game.screen.centerX, cy = game.screen.centerY;
    beginVisit();
    shared_->refresh = true;
    fadeIn(game, kSlowFadeMs);
    // A visit starts at the car being driven; the clamp keeps a saved number outside 1..kCars from
    // indexing past the car tables.
    selected_ = std::clamp(game.playerData.chosen, 1, kCars);
    TextOptions o;
    o.group = &view();
    o.scale = kStatLabelScale;
    for (int row = 0; row < 3; ++row)
        game.displayText(kLabels[row], label_[row], cx + kFirstStatLabel.dx,
                         cy + kFirstStatLabel.dy + kStatRowStep * row, o);
    o.scale = kDrivenScale;
    game.displayText("you will drive this car", driven_, xAt(kDrivenLine), yAt(kDrivenLine), o);
}

void GarageScreen::afterShow() {
    onFrame([this](double) { frame(); });
    onTap(back_, [this] {
        press(back_, true);
        leaveTo("menu2");
    });
    onTap(left_, [this] { arrow(left_, -1); });
    onTap(right_, [this] { arrow(right_, +1); });
    onTap(buy_, [this] { buy(); });
    onTap(drive_, [this] { drive(); });
    // A key does not go through a button, so each handler checks that its button is shown: Left
    // does nothing at car 1, and Enter does nothing on the car already driven.
    onKey(plat::Key::Left, [this] {
        if (shown(left_)) arrow(left_, -1);
    });
    onKey(plat::Key::Right, [this] {
        if (shown(right_)) arrow(right_, +1);
    });
    onKey(plat::Key::Return, [this] {
        if (shown(buy_))
            buy();
        else if (shown(drive_))
            drive();
    });
}

// Rows follow kLabels: the row labelled "steering" reads brk, the stat the race takes its steering
// factor from.
int GarageScreen::stat(int row) const {
    const PlayerData& p = game.playerData;
    return row == 0 ? p.acc[selected_] : row == 1 ? p.spd[selected_] : p.brk[selected_];
}

void GarageScreen::frame() {
    for (int n = 1; n <= static_cast<int>(game.car.size()); ++n)
        if (auto& pic = game.car[n - 1].picture) setShown(pic, n == selected_);
    for (int row = 0; row < 3; ++row) {
        int filled = stat(row);
        // A stat of 4 lights bars 1 to 4; 0 lights none and anything above kBars lights the whole
        // row.
        for (int k = 1; k <= kBars; ++k) bars_[row][k - 1]->tint = k <= filled ? kBarOn : kBarOff;
    }
    setShown(left_, selected_ != 1);
    setShown(right_, selected_ != kCars);
    if (shared_->refresh) refresh();
}

void GarageScreen::refresh() {
    // Cleared before the work, so a request made from here on is kept for the next frame.
    shared_->refresh = false;
    using namespace layout;
    const PlayerData& p = game.playerData;
    bool owned = p.car[selected_] == 1;
    {
        TextOptions o;
        o.group = &view();
        o.align = TextAlign::Center;
        o.scale = kCarNameScale;
        // The driven car is tested first, so it reads "driven" rather than "owned".
        std::string state = selected_ == p.chosen ? "driven" : owned ? "owned" : "not owned";
        game.displayText("car " + std::to_string(selected_) + ": " +
                             kCarNames[static_cast<std::size_t>(selected_ - 1)] + ", " + state,
                         carLine_, xAt(kCarNameLine), yAt(kCarNameLine), o);
        o.align = TextAlign::Right;
        o.scale = kProgressScale;
        const auto& s = game.screen;
        game.displayText("coins: " + formatNumber(double(p.coins)), wallet_,
                         s.screenLeft + s.screenWidth - kProgressMargin, s.screenTop + kProgressMargin, o);
    }
    if (!owned) {
        TextOptions o;
        o.group = &view();
        o.scale = kPriceScale;
        game.displayText("cost: " + formatNumber(double(kCarPrices[selected_ - 1])), price_, xAt(kPriceLine),
                         yAt(kPriceLine), o);
        game.displayText("coins: " + formatNumber(double(p.coins)), balance_, xAt(kBalanceLine), yAt(kBalanceLine), o);
    } else {
        game.removeText(price_);
        game.removeText(balance_);
    }
    setShown(buy_, !owned);
    setShown(drive_, owned);
    // Must follow the two setShown() calls above: it hides the drive button they have just shown
    // for an owned car.
    if (selected_ == p.chosen) {
        TextOptions o;
        o.group = &view();
        o.scale = kDrivenScale;
        game.displayText("you will drive this car", driven_, xAt(kDrivenLine), yAt(kDrivenLine), o);
        setShown(drive_, false);
    } else {
        game.removeText(driven_);
    }
}

void GarageScreen::arrow(const plat::Obj& button, int step) {
    press(button, true, [this, step] {
        // The step is taken in the press callback, from the selection at that moment. Two quick
        // presses of the right arrow on the last car but one both arrive, and the clamp stops the
        // second at kCars.
        selected_ = std::clamp(selected_ + step, 1, kCars);
        shared_->refresh = true;
    });
}

// Both buttons act on the car shown when they were pressed: an arrow pressed
// meanwhile changes the selection before their press animation ends.
void GarageScreen::drive() {
    const int car = selected_;
    press(drive_, true, [this, car] {
        game.playerData.chosen = car;
        game.savePlayerData();
        shared_->refresh = true;
    });
}

void GarageScreen::buy() {
    const int car = selected_;
    press(buy_, true, [this, car] { purchase(car); });
}

void GarageScreen::purchase(int car) {
    // Set before any return, so the screen is redrawn however the purchase ends.
    shared_->refresh = true;
    PlayerData& p = game.playerData;
    if (p.car[car] == 1) return;  // bought already (a second tap on the way)
    long long cost = kCarPrices[car - 1];
    // An exact balance is enough: 5000 coins buy car 2 and leave 0. The new car also becomes the
    // one driven, and a single save stores all three changes together.
    if (cost <= p.coins) {
        p.coins -= cost;
        p.car[car] = 1;
        p.chosen = car;
        game.savePlayerData();
        return;
    }
    // The offer needs both an available video and the config switch; otherwise the plain message
    // below is shown.
    if (game.adverts.rewardedVideoAvailable() && game.config.adsVungle) {
        // Buttons are numbered from 1, so 2 is "free coins". The 1000 in the text is typed out and
        // must be changed along with kRewardCoins. The callback captures no `this`, because the
        // answer may come after the screen is gone.
        game.engine.alerts().show(
            "Not enough coins", "You don't have enough coins. Would you like to watch video and get 1000 coins?",
            {"cancel", "free coins"}, [&g = game, shared = std::weak_ptr<Shared>(shared_)](int button) {
                if (button == 2) offerVideo(g, shared);
            });
        return;
    }
    game.engine.alerts().show("Not enough coins", "You don't have enough coins.", {"OK"});
}

// Runs from a dialog answer, which may come after the garage has been left.
void GarageScreen::offerVideo(Game& g, const std::weak_ptr<Shared>& shared) {
    auto& ads = g.engine.ads();
    ads.setCurrentProvider(kRewardedProvider);
    ads.show("incentivized", plat::AdvertOptions{.backKeyEnabled = false});
    // No video network on a desktop: the game's own card takes the video's place.
    if (!ads.showsAdverts()) showBonusCard(g, kRewardCoins, kRewardDelayMs);
    // The coins are paid by the timer, watched to the end or not, and even
    // when the player has left the garage meanwhile.
    g.registrations.timer(g.engine.timers().after(kRewardDelayMs, [&g, shared] {
        g.playerData.coins += kRewardCoins;
        g.savePlayerData();
        // Once the garage is destroyed the lock yields null and only the redraw is skipped; the
        // coins are already added and saved.
        if (auto s = shared.lock()) s->refresh = true;
        g.engine.alerts().show("Coins received", "You have just received free coins!", {"OK"});
    }));
}

// destroy() calls this too, so every step here has to bear being run a second time after a normal
// hide.
void GarageScreen::beforeHide() {
    endVisit();
    for (auto& l : label_) game.removeText(l);
    game.removeText(price_);
    game.removeText(balance_);
    game.removeText(driven_);
    game.removeText(carLine_);
    game.removeText(wallet_);
}

void GarageScreen::destroy() {
    beforeHide();
    // Only the handles are cleared; the stats and costs stay in the game's catalogue.
    for (auto& c : game.car) c.picture = nullptr;  // gone with the screen's view
    game.removeScreenDump("garage");
}

nlohmann::json GarageScreen::dump() const {
    nlohmann::json bars = nlohmann::json::array();
    for (int row = 0; row < 3; ++row) {
        int lit = 0;
        // Counts lit bars by their red value, 1 in kBarOn and 0.4 in kBarOff; a new colour for
        // either must keep that difference.
        for (auto& b : bars_[row]) lit += b->tint.r == 1 ? 1 : 0;
        bars.push_back(lit);
    }
    int pictureShown = 0;
    for (int n = 1; n <= static_cast<int>(game.car.size()); ++n)
        if (shown(game.car[n - 1].picture)) pictureShown = n;
    return {{"selected", selected_},  {"refresh", shared_->refresh}, {"picture", pictureShown},  {"bars", bars},
            {"price", price_.text()}, {"balance", balance_.text()},  {"driven", driven_.text()}, {"buy", shown(buy_)},
            {"car", carLine_.text()}, {"coins", wallet_.text()},     {"drive", shown(drive_)},   {"left", shown(left_)},
            {"right", shown(right_)}, {"back", shown(back_)},        {"leaving", leaving()}};
}

}  // namespace apex
