// A car driven into a wall with no steering: the wall holds it back and it
// glances off along the wall, keeping its heading. It is never turned round
// by the push that separates it from the wall.
#include <cmath>
#include <numbers>

#include "race_game.h"

using namespace race_test;

namespace {

struct WallCase {
    const char* name;
    bool realTrack1;  // the top fence of track 1, or the fixture's island
    double x, y;      // start on the track
    double heading;   // degrees; straight at the wall is `square`
    double square;    // heading that meets the wall head-on
    double toWall;    // from the start to the wall's face, along `square`
};

// The fixture's island is a solid box from x 1400 to 2600; track 1's top
// fence a row of barriers whose lower edge is at y 1830.
const WallCase kWalls[] = {
    {"island head-on", false, 1000, 2000, 90, 90, 400},
    {"island 3 degrees right", false, 1000, 2000, 93, 90, 400},
    {"island 3 degrees left", false, 1000, 2000, 87, 90, 400},
    {"island 10 degrees", false, 1000, 2000, 100, 90, 400},
    {"island 30 degrees", false, 1000, 2000, 120, 90, 400},
    {"track 1 fence head-on", true, 5000, 1960, 0, 0, 130},
    {"track 1 fence 4 degrees left", true, 5000, 1960, 356, 0, 130},
};

}  // namespace

TEST(RaceWalls, AWalledCarKeepsItsHeadingAndGlancesOff) {
    for (const WallCase& c : kWalls) {
        SCOPED_TRACE(c.name);
        RaceGame rg;
        if (c.realTrack1)
            levels::LevelLoader::setTracksFolder(rg.engine().settings(), std::string(APEX_SOURCE_DIR) + "/levels");
        rg.select(1, 1, 11);
        rg.enterAndStart();
        Race& r = rg.race();
        auto [x0, y0] = rg.carOnTrack();
        r.playerCar->translate(c.x - x0, c.y - y0);
        r.playerCar->setRotation(c.heading);
        r.st.carSpeed = r.st.carTopSpeed;
        rg.run("key up down");  // at top speed, no steering
        const double rad = c.square * std::numbers::pi / 180;
        const double nx = std::sin(rad), ny = -std::cos(rad);  // towards the wall
        double deepest = -1e9, along = 0;
        for (int i = 0; i < 120; ++i) {  // two seconds
            rg.step(1000.0 / 60);
            auto [x, y] = rg.carOnTrack();
            deepest = std::max(deepest, (x - c.x) * nx + (y - c.y) * ny);
            along = (x - c.x) * -ny + (y - c.y) * nx;  // to the right of `square`
            if (std::fabs(r.playerCar->rotation() - c.heading) > 0.01) {
                ADD_FAILURE() << "turned to " << r.playerCar->rotation() << " after " << i + 1 << " frames";
                break;
            }
        }
        // Half a car (64) from the face, less what a frame's push leaves inside.
        EXPECT_LE(deepest, c.toWall - 50) << "held back by the wall";
        double off = std::remainder(c.heading - c.square, 360);
        if (off == 0)
            EXPECT_NEAR(along, 0, 5) << "head-on it stays where it hit";
        else
            EXPECT_GT(along * off, 10 * off * off) << "it slides along the wall the way it was heading";
    }
}
