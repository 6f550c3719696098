// The garage: the catalogue, the three endings of a car, buying, driving,
// the two "Not enough coins" dialogs and the free coins of the video.
#include "menu_game.h"
#include "screens/GarageScreen.h"
#include "shell/NumberFormat.h"

using namespace menus_test;
using apex::kCarPrices;

namespace {
// The json is a copy of the garage as it stands at the call, so a test that keeps it in a variable
// must call this again after each tap or wait.
json garage(Menus& m) { return m.screen("garage"); }

// Car n's price, and the lines the garage shows for a price and a balance.
long long price(int car) { return kCarPrices[car - 1]; }
// The balance check of 1300 coins elsewhere expects "coins: 1300", so at that size formatNumber
// adds neither separator nor decimals to the double it is given.
std::string costLine(long long coins) { return "cost: " + apex::formatNumber(double(coins)); }
std::string coinsLine(long long coins) { return "coins: " + apex::formatNumber(double(coins)); }
// The lit bars of car n's three stats, as the record holds them.
json statBars(Menus& m, int car) {
    // The record's arrays are indexed by the car number itself, from 1. kCarPrices, the catalogue
    // and the stored json count from 0 and need car - 1.
    return json::array({m.record().acc[car], m.record().spd[car], m.record().brk[car]});
}

// Right or left arrow taps, each left to finish.
void arrows(Menus& m, Point arrow, int times) {
    // The 220 ms let the press finish before the next tap, so the taps count one by one. Nothing
    // checks that the arrow is still shown, so a test may ask for more taps than there are cars.
    for (int i = 0; i < times; ++i) {
        m.tap(arrow);
        m.wait(220);
    }
}
}  // namespace

TEST(Garage, CatalogueHoldsElevenCarsWithTheirPricesAndStats) {
    Menus m;
    m.toMainMenu();
    m.record().acc[3] = 9;  // stats come from the record, whatever they are
    m.toGarage();
    ASSERT_EQ(m.game().car.size(), 11u);
    for (int n = 1; n <= 11; ++n) {
        const auto& c = m.game().car[n - 1];
        EXPECT_EQ(c.cost, price(n)) << "car " << n;
        EXPECT_EQ(c.acc, m.record().acc[n]);
        EXPECT_EQ(c.spd, m.record().spd[n]);
        EXPECT_EQ(c.brk, m.record().brk[n]);
        // These two stop the test on a missing picture, since the lines below read through both
        // pointers.
        ASSERT_TRUE(c.picture);
        ASSERT_TRUE(c.picture->texture) << "car " << n << " has no picture";
        // The picture files are numbered nine ahead of the cars: car 1 uses car10.png and car 11
        // uses car20.png.
        EXPECT_EQ(c.picture->texture->path, "Images/car" + std::to_string(n + 9) + ".png");
        // All the pictures share one spot and only alpha tells them apart, so exactly one may be
        // opaque, here car 1.
        EXPECT_EQ(c.picture->x(), at::centre(apex::layout::kCarPicture).x);
        EXPECT_EQ(c.picture->alpha, n == 1 ? 1 : 0);
    }
    // Index 2 is car 3. The loop compares catalogue and record with each other and would also pass
    // if both had gone back to another value; the literal 9 shows that the planted stat survived.
    EXPECT_EQ(m.game().car[2].acc, 9);
}

TEST(Garage, FirstRunShowsTheDrivenCarThenThePriceOfTheNext) {
    Menus m;
    m.toGarage();
    json g = garage(m);
    EXPECT_EQ(g["selected"], 1);
    EXPECT_EQ(g["picture"], 1);
    EXPECT_EQ(g["driven"], "you will drive this car");
    // The driven text, the buy button and the drive button exclude one another. Price and balance
    // go with the buy button, so both are empty for an owned car.
    EXPECT_EQ(g["buy"], false);
    EXPECT_EQ(g["drive"], false);
    EXPECT_EQ(g["price"], "");
    EXPECT_EQ(g["balance"], "");
    EXPECT_EQ(g["left"], false);
    EXPECT_EQ(g["right"], true);
    EXPECT_EQ(g["bars"], statBars(m, 1));
    for (const char* label : {"acceleration", "top speed", "steering"}) EXPECT_TRUE(m.showsText(label)) << label;

    m.tap(at::right);
    EXPECT_TRUE(m.clickHeard());
    m.wait(220);
    g = garage(m);
    EXPECT_EQ(g["selected"], 2);
    EXPECT_EQ(g["picture"], 2);
    EXPECT_EQ(g["price"], costLine(price(2)));
    EXPECT_EQ(g["balance"], coinsLine(0));
    EXPECT_EQ(g["buy"], true);
    EXPECT_EQ(g["drive"], false);
    EXPECT_EQ(g["driven"], "");
    EXPECT_EQ(g["bars"], statBars(m, 2));
}

TEST(Garage, ArrowsStopAtTheFirstAndTheLastCar) {
    Menus m;
    m.toGarage();
    // Ten taps lead from car 1 to car 11; the other four must change nothing.
    arrows(m, at::right, 14);
    json g = garage(m);
    EXPECT_EQ(g["selected"], 11);
    EXPECT_EQ(g["right"], false);
    EXPECT_EQ(g["bars"], statBars(m, 11));
    EXPECT_EQ(g["price"], costLine(price(11)));
    // The key is tried as well as the tap, because it does not depend on an arrow being there to
    // hit.
    m.key("right");
    m.wait(250);
    EXPECT_EQ(garage(m)["selected"], 11);
    arrows(m, at::left, 14);
    EXPECT_EQ(garage(m)["selected"], 1);
    EXPECT_EQ(garage(m)["left"], false);
    // Two quick taps at car 10 do not pass car 11.
    arrows(m, at::right, 9);
    // The nine taps above end on car 10. The second tap here comes two frames after the first,
    // while that press is still running, so the limit has to hold for overlapping presses too.
    m.tap(at::right);
    m.frames(2);
    m.tap(at::right);
    m.wait(300);
    EXPECT_EQ(garage(m)["selected"], 11);
}

TEST(Garage, PurchaseWithExactlyThePriceDrivesTheCarAtOnce) {
    Menus m;
    m.toMainMenu();
    // Coins are set after toMainMenu and before toGarage, so that the garage opens with them.
    m.record().coins = price(2);
    m.toGarage();
    arrows(m, at::right, 1);
    ASSERT_EQ(garage(m)["balance"], coinsLine(price(2)));
    // The button is fetched before the tap, so its scale can be read halfway through the press.
    plat::Obj buy = m.controlAt(at::buy);
    m.tap(at::buy);
    EXPECT_TRUE(m.clickHeard());
    m.wait(100);
    EXPECT_NEAR(buy->xScale, 1.2, 0.02);
    EXPECT_EQ(m.record().coins, price(2));  // at the end of the animation
    m.wait(120);
    // The press has now run 220 ms in all. At 100 ms the coins were still untouched, so the
    // payment, the ownership and the choice of car come together at its end.
    EXPECT_EQ(m.record().coins, 0);
    EXPECT_EQ(m.record().car[2], 1);
    EXPECT_EQ(m.record().chosen, 2);
    json stored = m.stored();
    EXPECT_EQ(stored["coins"], 0);
    // Index 1 is car 2 here, the same car as record().car[2] above.
    EXPECT_EQ(stored["car"][1], 1);
    EXPECT_EQ(stored["chosen"], 2);
    json g = garage(m);
    EXPECT_EQ(g["driven"], "you will drive this car");
    EXPECT_EQ(g["buy"], false);
    EXPECT_EQ(g["drive"], false);
    EXPECT_EQ(g["price"], "");
    EXPECT_TRUE(m.alert().is_null());
    // Car 1 is owned and no longer driven: the drive button.
    arrows(m, at::left, 1);
    EXPECT_EQ(garage(m)["drive"], true);
    EXPECT_EQ(garage(m)["driven"], "");
}

TEST(Garage, NotEnoughCoinsOffersTheVideoOnlyWhenOneIsReady) {
    // The offer needs both the setting and a ready video; either one alone gives the plain dialog.
    struct Case {
        bool vungleAvailable;
        const char* adsVungle;
        bool offer;
    } cases[] = {
        {false, "false", false},
        {true, "false", false},
        {false, "true", false},  // the network is on but has no video ready
        {true, "true", true},
    };
    for (auto c : cases) {
        SCOPED_TRACE(std::string("vungleAvailable ") + (c.vungleAvailable ? "true" : "false") + ", adsVungle " +
                     c.adsVungle);
        Menus m({{"adsVungle", c.adsVungle}});
        m.toMainMenu();
        // One coin short is the closest refusal, next to the test above where exactly the price is
        // enough.
        m.record().coins = price(2) - 1;
        m.game().adverts.setRewardedVideoAvailable(c.vungleAvailable);
        m.toGarage();
        arrows(m, at::right, 1);
        // Both the live record and the stored one are copied before the tap, to show that a
        // refused purchase changes nothing in either.
        json record = m.record().toJson();
        json storedBefore = m.stored();
        m.tap(at::buy);
        m.wait(220);
        json a = m.alert();
        ASSERT_FALSE(a.is_null());
        EXPECT_EQ(a["title"], "Not enough coins");
        if (c.offer) {
            EXPECT_EQ(a["message"],
                      "You don't have enough coins. Would you like to "
                      "watch video and get 1000 coins?");
            EXPECT_EQ(a["buttons"], json::array({"cancel", "free coins"}));
        } else {
            EXPECT_EQ(a["message"], "You don't have enough coins.");
            EXPECT_EQ(a["buttons"], json::array({"OK"}));
        }
        // Reading the calls also empties the list, so the check below sees only what the answer
        // causes.
        m.adsCalls();
        m.run("alert 1");  // "OK" or "cancel"
        // Longer than the 1200 ms after which the free coins are paid, so a payment made by
        // mistake would show up.
        m.wait(2000);
        EXPECT_EQ(m.adsCalls(), json::array());
        EXPECT_TRUE(m.alert().is_null());
        EXPECT_EQ(m.record().toJson(), record);
        EXPECT_EQ(m.stored(), storedBefore);
        EXPECT_EQ(garage(m)["buy"], true);
        EXPECT_EQ(garage(m)["balance"], coinsLine(price(2) - 1));
    }
}

TEST(Garage, FreeCoinsPayExactlyAThousandAfter1200ms) {
    // Race rewards are doubled here; the video's coins are not.
    Menus m({{"adsVungle", "true"}, {"coins_modifier", "2"}});
    m.toMainMenu();
    m.record().coins = 300;
    m.game().adverts.setRewardedVideoAvailable(true);
    m.toGarage();
    arrows(m, at::right, 1);
    m.tap(at::buy);
    m.wait(220);
    m.adsCalls();
    m.run("alert 2");  // "free coins"
    json calls = m.adsCalls();
    // The order matters: the provider has to be chosen before the video is shown.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (json{{"call", "setCurrentProvider"}, {"provider", "vungle"}}));
    EXPECT_EQ(calls[1]["call"], "show");
    EXPECT_EQ(calls[1]["kind"], "incentivized");
    EXPECT_EQ(calls[1]["params"]["isBackButtonEnabled"], false);

    // 1180 ms and then 40 more put the two checks on either side of the 1200 ms mark.
    m.wait(1180);
    EXPECT_EQ(m.record().coins, 300);
    EXPECT_TRUE(m.alert().is_null());
    m.wait(40);
    // 300 + 1000 = 1300; with the modifier of 2 applied it would be 2300.
    EXPECT_EQ(m.record().coins, 1300);
    EXPECT_EQ(m.stored()["coins"], 1300);
    ASSERT_FALSE(m.alert().is_null());
    EXPECT_EQ(m.alert()["title"], "Coins received");
    EXPECT_EQ(m.alert()["message"], "You have just received free coins!");
    EXPECT_EQ(m.alert()["buttons"], json::array({"OK"}));
    EXPECT_EQ(garage(m)["balance"], "coins: 1300");
    m.run("alert 1");
    // Waits well past another 1200 ms to show that the coins are paid once.
    m.wait(3000);
    EXPECT_EQ(m.record().coins, 1300);
}

TEST(Garage, FreeCoinsArePaidEvenWhenThePlayerLeavesMeanwhile) {
    Menus m({{"adsVungle", "true"}});
    m.toMainMenu();
    m.game().adverts.setRewardedVideoAvailable(true);
    m.toGarage();
    arrows(m, at::right, 1);
    m.tap(at::buy);
    m.wait(220);
    m.run("alert 2");
    // Leaves the garage before the 1200 ms are over, so the payment must not depend on that screen
    // still being open.
    m.tap(at::garageBack);
    m.wait(1300);
    EXPECT_EQ(m.scene(), "menu2");
    EXPECT_EQ(m.record().coins, 1000);
    EXPECT_EQ(m.alert()["title"], "Coins received");
    m.run("alert 1");
    m.toGarage();
    arrows(m, at::right, 1);
    EXPECT_EQ(garage(m)["balance"], "coins: 1000");
}

TEST(Garage, DriveButtonSavesTheChosenCar) {
    Menus m;
    m.toMainMenu();
    // Car 4 is owned but car 1 stays the chosen one, which is what brings up the drive button.
    m.record().car[4] = 1;
    m.toGarage();
    arrows(m, at::right, 3);
    ASSERT_EQ(garage(m)["drive"], true);
    EXPECT_EQ(garage(m)["buy"], false);
    EXPECT_EQ(garage(m)["price"], "");
    m.tap(at::drive);
    EXPECT_TRUE(m.clickHeard());
    m.wait(100);
    // Halfway through the press the stored choice is still car 1.
    EXPECT_EQ(m.stored()["chosen"], 1);
    m.wait(120);
    EXPECT_EQ(m.record().chosen, 4);
    EXPECT_EQ(m.stored()["chosen"], 4);
    EXPECT_EQ(garage(m)["driven"], "you will drive this car");
    EXPECT_EQ(garage(m)["drive"], false);
    // The next visit opens on the car driven.
    m.tap(at::garageBack);
    EXPECT_TRUE(m.clickHeard());
    m.wait(900);
    ASSERT_EQ(m.scene(), "menu2");
    m.toGarage();
    EXPECT_EQ(garage(m)["selected"], 4);
    EXPECT_EQ(garage(m)["driven"], "you will drive this car");
}

// A button acts on the car shown when it was pressed, even while the press
// of an arrow just before it is still under way (found by the random-input
// soak: the player came to drive a car not owned).
TEST(Garage, ButtonsActOnTheCarShownWhenPressed) {
    struct Case {
        const char* what;
        int shown;           // the car shown when both are pressed
        const char* arrow;   // pressed just before the button
        int chosen, bought;  // after both presses have ended (bought: 0 for none)
        long long coins;
    };
    // Acting on the car the arrow leads to would show in each row. From car 2 right and from car 4
    // left lead to car 3, which is not owned; from car 3 right leads to car 4, already owned. In
    // the last row car 3 costs 8000, so 20000 leaves 12000.
    const Case cases[] = {
        {"right, then drive", 2, "right", 2, 0, 20000},
        {"left, then drive", 4, "left", 4, 0, 20000},
        {"right, then buy", 3, "right", 3, 3, 12000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Menus m;
        m.toMainMenu();
        m.record().coins = 20000;
        m.record().car[2] = 1;
        m.record().car[4] = 1;
        m.toGarage();
        arrows(m, at::right, c.shown - 1);
        ASSERT_EQ(garage(m)["selected"], c.shown);
        m.key(c.arrow);
        // There is no wait between the two keys, so this press begins while the arrow's is still
        // running.
        m.key("return");
        m.wait(500);
        EXPECT_EQ(m.record().chosen, c.chosen);
        EXPECT_EQ(m.record().car[m.record().chosen], 1) << "driving a car not owned";
        EXPECT_EQ(m.record().coins, c.coins);
        // Car 1 is owned from the start, 2 and 4 were granted above. A bought value of 0 matches
        // no car, so the first two rows allow no new one.
        for (int n = 1; n <= 11; ++n)
            EXPECT_EQ(m.record().car[n], n == 1 || n == 2 || n == 4 || n == c.bought) << "car " << n;
        EXPECT_EQ(m.stored()["chosen"], c.chosen);
    }
}

TEST(Garage, FadesInOverASecond) {
    Menus m;
    m.toMainMenu();
    m.tap(at::garage);
    // The main menu takes 400 ms to fade out before the scene changes; the rest is margin.
    m.wait(420);
    ASSERT_EQ(m.scene(), "garage");
    m.wait(500);
    // Half of the second has passed, so alpha is near 0.5. The tolerance covers the few frames
    // already spent in the garage.
    EXPECT_NEAR(m.game().fader->alpha, 0.5, 0.05);
    m.wait(520);
    EXPECT_EQ(m.game().fader->alpha, 0);
}

TEST(Garage, KeyboardBrowsesBuysAndDrives) {
    Menus m;
    m.toMainMenu();
    m.record().coins = price(3);
    m.toGarage();
    m.key("return");  // the car driven: nothing to press
    EXPECT_FALSE(m.clickHeard());
    // Two presses without a wait still count as two steps, from car 1 to car 3.
    m.key("right");
    m.key("right");
    m.wait(250);
    ASSERT_EQ(garage(m)["selected"], 3);
    m.key("return");
    EXPECT_TRUE(m.clickHeard());
    m.wait(250);
    EXPECT_EQ(m.record().car[3], 1);
    EXPECT_EQ(m.record().chosen, 3);
    EXPECT_EQ(m.record().coins, 0);
    m.key("left");
    m.key("left");
    m.wait(250);
    m.key("return");  // car 1: drive
    m.wait(250);
    EXPECT_EQ(m.record().chosen, 1);
    EXPECT_EQ(m.stored()["chosen"], 1);
}

TEST(Garage, LeavingClearsEveryText) {
    Menus m;
    m.toGarage();
    arrows(m, at::right, 1);
    // Called only to use up the click of the arrow tap, so that the check after the back key hears
    // that key alone. The key is silent, unlike the back button on the screen.
    m.clickHeard();
    m.key("back");
    EXPECT_FALSE(m.clickHeard());
    m.wait(450);
    ASSERT_EQ(m.scene(), "menu2");
    // Comparing the whole list of texts catches any garage line left behind, whichever it is.
    EXPECT_EQ(m.texts(), m.mainMenuTexts());
}
