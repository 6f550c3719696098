// Random taps, keys and dialog answers all over the menus: nothing breaks,
// and no coin or car is lost or made up.
#include <random>

#include "menu_game.h"
#include "screens/GarageScreen.h"

using namespace menus_test;

TEST(MenusUnderRandomInput, StayConsistent) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Menus m({{"adsVungle", "true"}});
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        m.toMainMenu();
        m.record().coins = 40000;
        m.game().adverts.setRewardedVideoAvailable(true);
        long long paidIn = 40000;
        const char* keys[] = {"left", "right", "up", "down", "return", "back"};
        const Point hot[] = {at::race, at::garage,  at::credits, at::go,      at::left,       at::right,
                             at::buy,  at::tier[1], at::tier[2], at::tier[3], at::tracksBack, at::garageBack};
        for (int step = 0; step < 1500 && !m.engine().exitRequested(); ++step) {
            if (json a = m.alert(); !a.is_null()) {
                if (a["title"] == "Coins received") paidIn += apex::GarageScreen::kRewardCoins;
                if (a["title"] == "EXIT?")
                    m.run("alert 1");
                else if (a["title"] == "GAME PAUSED")
                    m.run("alert 2");
                else if (pick(3) == 0)
                    m.run("alert dismiss");
                else
                    m.run("alert " + std::to_string(1 + pick(static_cast<int>(a["buttons"].size()))));
            } else if (m.scene() == "play") {
                m.key("back");
            } else {
                switch (pick(4)) {
                    case 0:
                        m.tap({double(pick(1280)), double(pick(720))});
                        break;
                    case 1:
                        m.tap(hot[pick(12)]);
                        break;
                    case 2:
                        m.key(keys[pick(6)]);
                        break;
                    default:
                        break;
                }
            }
            m.wait(pick(4) * 60);

            const apex::PlayerData& p = m.record();
            ASSERT_GE(p.coins, 0);
            ASSERT_EQ(p.car[p.chosen], 1) << "driving a car not owned";
            ASSERT_GE(p.selectedTrack, 1);
            ASSERT_LE(p.selectedTrack, 5);
            ASSERT_GE(p.difficulty, 1);
            ASSERT_LE(p.difficulty, 3);
            long long spent = 0;
            for (int n = 2; n <= apex::kCars; ++n) spent += p.car[n] ? apex::kCarPrices[n - 1] : 0;
            ASSERT_EQ(p.coins + spent, paidIn) << "step " << step;
            ASSERT_TRUE(m.game().fader && !m.game().fader->isRemoved());
        }
        EXPECT_FALSE(m.engine().exitRequested());
    }
}
