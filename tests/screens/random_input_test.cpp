// Random taps, keys and dialog answers all over the menus: nothing breaks,
// and no coin or car is lost or made up. With APEX_SOAK_SECONDS set (see
// scripts/soak.sh), the same goes on in races too, with the online services
// and their script commands, seed after seed for that long.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>

#include "menu_game.h"
#include "online/ServiceStartup.h"
#include "screens/GarageScreen.h"

using namespace menus_test;

namespace {

// Totals that successive monkeys add to through one reference; the soak run prints them at its
// end.
struct Figures {
    long steps = 0, races = 0, raceSteps = 0, coinsWon = 0;
};

// One monkey of `steps` steps; `everywhere`: into races and the online
// services as well.
void monkey(unsigned seed, int steps, bool everywhere, Figures& f) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // A pointer, because the two modes use different constructors: the online services have to be
    // installed before the game starts.
    std::unique_ptr<Menus> made;
    if (everywhere)
        made = std::make_unique<Menus>(Menus::Settings{{"adsVungle", "true"}},
                                       [](apex::Game& g) { apex::installOnlineServices(g); });
    else
        made = std::make_unique<Menus>(Menus::Settings{{"adsVungle", "true"}});
    Menus& m = *made;
    std::mt19937 rng(seed);
    // Gives 0 to n - 1. A plain remainder of the generator's output repeats the same choices for a
    // seed with every standard library, which the standard distributions do not promise.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    m.toMainMenu();
    m.record().coins = 40000;
    m.game().adverts.setRewardedVideoAvailable(true);
    // All coins that ever came in. After each step the coins held plus the prices of the cars
    // bought must equal it, so it starts at the amount just put in the record.
    long long paidIn = 40000;
    // Every rewarded video shown pays 1000 coins once, a while later, wherever
    // the player is by then.
    int rewardsDue = 0;
    const char* keys[] = {"left", "right", "up", "down", "return", "back"};
    const char* driving[] = {"up", "down", "left", "right", "w", "a", "s", "d"};
    // The picks further down use the lengths of these lists as plain numbers (6 keys, 8 driving
    // keys, 12 places, 8 commands); change both together.
    const Point hot[] = {at::race, at::garage,  at::credits, at::go,      at::left,       at::right,
                         at::buy,  at::tier[1], at::tier[2], at::tier[3], at::tracksBack, at::garageBack};
    const char* online[] = {"push ids push-player-7 cHVzaC1yZWdpc3RyYXRpb24tdG9rZW4",
                            "push notify \"New track!\" {\"discount\": 30}",
                            "push notify hi {\"actionSelected\": \"id-2\"}",
                            "gamenet init",
                            "gamenet player \"Zo\xc3\xab\" g-77",
                            "ads ready vungle",
                            "ads ready admob",
                            "net"};
    std::string lastScene;
    for (int step = 0; step < steps && !m.engine().exitRequested(); ++step) {
        const std::string scene = m.scene();
        if (scene == "play" && lastScene != "play") ++f.races;
        lastScene = scene;
        const long long coinsBefore = m.record().coins;
        // An open dialog is answered before anything else. "EXIT?" always gets CANCEL, since a
        // granted exit would end the loop early and fail the last check. Other dialogs are
        // dismissed one time in three, else a random button is pressed, counted from 1.
        if (json a = m.alert(); !a.is_null()) {
            if (a["title"] == "EXIT?")
                m.run("alert 1");
            else if (a["title"] == "GAME PAUSED" && !everywhere)
                m.run("alert 2");
            else if (pick(3) == 0)
                m.run("alert dismiss");
            else
                m.run("alert " + std::to_string(1 + pick(static_cast<int>(a["buttons"].size()))));
        } else if (scene == "play" && !everywhere) {
            m.key("back");
        } else if (scene == "play") {
            ++f.raceSteps;
            // Presses and releases are drawn separately, so a key or touch can stay down over many
            // steps. Back comes only about once in 120 steps (1/6 × 1/20), which lets races run
            // on.
            switch (pick(6)) {
                case 0:
                    m.run(std::string("key ") + driving[pick(8)] + (pick(2) ? " down" : " up"));
                    break;
                case 1:
                    m.tap({double(pick(1280)), double(pick(720))});
                    break;
                case 2:
                    m.run("touch began " + std::to_string(pick(1280)) + " " + std::to_string(pick(720)) + " 1");
                    break;
                case 3:
                    m.run("touch ended " + std::to_string(pick(1280)) + " " + std::to_string(pick(720)) + " 1");
                    break;
                case 4:
                    if (pick(20) == 0) m.key("back");
                    break;
                default:
                    break;
            }
        } else {
            // The fifth choice, an online command, exists only in the `everywhere` mode. A 3 falls
            // to the default and just lets time pass.
            switch (pick(everywhere ? 5 : 4)) {
                case 0:
                    m.tap({double(pick(1280)), double(pick(720))});
                    break;
                case 1:
                    m.tap(hot[pick(12)]);
                    break;
                case 2:
                    m.key(keys[pick(6)]);
                    break;
                case 4:
                    m.run(online[pick(8)]);
                    break;
                default:
                    break;
            }
        }
        // At most 180 ms in the menus, less than a fade takes, so inputs also land in the middle
        // of transitions. A race gets up to 900 ms more to make progress.
        m.wait(pick(4) * 60 + (scene == "play" ? pick(10) * 100 : 0));
        ++f.steps;

        const apex::PlayerData& p = m.record();
        // A race pays its reward when it ends.
        if ((scene == "play" || m.scene() == "play") && p.coins > coinsBefore) {
            paidIn += p.coins - coinsBefore;
            f.coinsWon += p.coins - coinsBefore;
        }
        rewardsDue += Menus::countCalls(m.adsCalls(), "show", "incentivized");
        ASSERT_GE(p.coins, 0);
        ASSERT_EQ(p.car[p.chosen], 1) << "driving a car not owned";
        ASSERT_GE(p.selectedTrack, 1);
        ASSERT_LE(p.selectedTrack, 5);
        ASSERT_GE(p.difficulty, 1);
        ASSERT_LE(p.difficulty, 3);
        // Car 1 is left out, as it costs nothing; the price of car n is at index n - 1. A purchase
        // moves its price from coins to `spent` and leaves the sum alone.
        long long spent = 0;
        for (int n = 2; n <= apex::kCars; ++n) spent += p.car[n] ? apex::kCarPrices[n - 1] : 0;
        // With 41000 coins, nothing spent and 40000 paid in, the surplus is 1000: one reward,
        // accepted if a video is due. A surplus of 500, or one with no video due, is not booked
        // and fails the equality below, as does any loss.
        const long long rewarded = p.coins + spent - paidIn;
        const long long reward = apex::GarageScreen::kRewardCoins;
        if (rewarded > 0 && rewarded % reward == 0 && rewarded / reward <= rewardsDue) {
            paidIn += rewarded;
            rewardsDue -= static_cast<int>(rewarded / reward);
        }
        ASSERT_EQ(p.coins + spent, paidIn) << "step " << step;
        ASSERT_TRUE(m.game().fader && !m.game().fader->isRemoved());
    }
    EXPECT_FALSE(m.engine().exitRequested());
}

}  // namespace

TEST(MenusUnderRandomInput, StayConsistent) {
    Figures f;
    for (unsigned seed : {1u, 2u, 3u}) monkey(seed, 1500, false, f);
}

// The long run of scripts/soak.sh: seeds one after another until the time is up.
TEST(GameUnderRandomInput, SoakEveryScreenAndRace) {
    const char* limit = std::getenv("APEX_SOAK_SECONDS");
    if (!limit) GTEST_SKIP() << "set APEX_SOAK_SECONDS to run";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atol(limit));
    Figures f;
    unsigned seed = 100;
    // The clock is looked at only between seeds, so the run may last one seed longer than asked. A
    // failed assert leaves only `monkey`, hence the check here that stops the loop.
    for (; std::chrono::steady_clock::now() < end && !HasFatalFailure(); ++seed) monkey(seed, 3000, true, f);
    std::cout << "soak: seeds " << seed - 100 << ", steps " << f.steps << ", races " << f.races << ", race steps "
              << f.raceSteps << ", coins won " << f.coinsWon << std::endl;
}
