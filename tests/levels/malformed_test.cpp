// Damaged track files: each one fails the load with a single console line
// naming the file, the place in it and what is wrong, and leaves nothing of
// the track behind (no objects, no bodies, no settings).
#include <functional>

#include "support/ParamNames.h"
#include "track_fixture.h"

using namespace levels_test;

namespace {

// One row damages the track in one of two ways. With text null, edit changes a parsed copy of the
// fixture; otherwise text is written as it stands, which allows content no json value could hold.
// A row needs one of the two, since calling an empty std::function throws. The strings place and
// problem must both occur in the console line.
struct Damage {
    const char* what;
    std::function<void(json&)> edit;  // applied to the fixture circuit
    // Null means unset, and an empty string does not: the "empty file" row sets "" and so writes a
    // file of zero bytes without touching edit.
    const char* text;                 // or the whole file, when set
    const char* place;
    const char* problem;
};

// Returns a reference, so an edit changes the track itself. On a non-const json, operator[]
// creates a missing key or index as null instead of failing, so the indices in the table must fit
// the fixture circuit.
json& objectAt(json& t, int layer, int index) { return t["layers"][layer]["objects"][index]; }

const Damage kDamages[] = {
    {"not JSON", nullptr, "{\"name\": \"circuit\", \"layers\": [", "line 1", "not valid JSON"},
    {"empty file", nullptr, "", "line 1", "not valid JSON"},
    {"a list at the top", nullptr, "[1, 2]", "(top level)", "expected an object, found a list"},
    {"no layers", [](json& t) { t.erase("layers"); }, nullptr, "layers", "missing"},
    {"object without x", [](json& t) { objectAt(t, 2, 4).erase("x"); }, nullptr, "layers[2].objects[4].x", "missing"},
    {"x as text", [](json& t) { objectAt(t, 2, 9)["x"] = "1000"; }, nullptr, "layers[2].objects[9].x",
     "expected a number, found a text"},
    {"file name as number", [](json& t) { t["assets"]["road_png"]["file"] = 5; }, nullptr, "assets.road_png.file",
     "expected a text, found a number"},
    {"nine-point polygon",
     [](json& t) {
         // The braces append one point as a two-number array. The row needs a fixture outline that
         // already has eight corners, which is also Box2D's usual limit.
         t["assets"]["car5_png"]["physics"]["shapes"][0]["points"].push_back({0, -65});
     },
     nullptr, "assets.car5_png.physics.shapes[0].points", "at most 8 points"},
    {"dented polygon of an object",
     [](json& t) {
         // The fourth point is the centre of the 200 x 40 rectangle the others form. The outline
         // turns left at the other corners, but right at [0,0], where the cross product of the two
         // edges is -4000.
         objectAt(t, 2, 8)["physics"]["shapes"][0]["points"] =
             json::parse("[[-100,-20],[100,-20],[100,20],[0,0],[-100,20]]");
     },
     nullptr, "layers[2].objects[8].physics.shapes[0].points", "not convex"},
    {"template without enabled", [](json& t) { objectAt(t, 5, 0)["physics"].erase("enabled"); }, nullptr,
     "layers[5].objects[0].physics.enabled", "missing"},
    {"five layers", [](json& t) { t["layers"].erase(5); }, nullptr, "layers", "expected 6 layers, found 5"},
    {"layers out of order", [](json& t) { std::swap(t["layers"][1], t["layers"][2]); }, nullptr, "layers[1].name",
     "expected \"road\""},
    {"category out of range", [](json& t) { t["assets"]["point_png"]["physics"]["shapes"][0]["categoryBits"] = 70000; },
     nullptr, "assets.point_png.physics.shapes[0].categoryBits", "from 0 to 65535"},
    {"no category", [](json& t) { t["assets"]["road_png"]["physics"]["shapes"][0].erase("categoryBits"); }, nullptr,
     "assets.road_png.physics.shapes[0].categoryBits", "missing"},
    {"unknown body type", [](json& t) { t["assets"]["road_png"]["physics"]["bodyType"] = "kinematic"; }, nullptr,
     "assets.road_png.physics.bodyType", "\"static\" or \"dynamic\""},
    {"sensor as text", [](json& t) { t["assets"]["point_png"]["physics"]["sensor"] = "yes"; }, nullptr,
     "assets.point_png.physics.sensor", "expected true or false"},
    {"unknown object kind", [](json& t) { objectAt(t, 4, 1)["kind"] = "sprite"; }, nullptr, "layers[4].objects[1].kind",
     "\"image\" or \"rect\""},
    {"negative scale", [](json& t) { objectAt(t, 2, 0)["yScale"] = -1; }, nullptr, "layers[2].objects[0].yScale",
     "greater than 0"},
    {"outline squashed by its scale", [](json& t) { objectAt(t, 3, 0)["xScale"] = 0.0001; }, nullptr,
     "layers[3].objects[0]: shape 1 of asset \"car5_png\"", "at this size"},
    {"gravity as a number", [](json& t) { t["gravity"] = 0; }, nullptr, "gravity", "expected a list, found a number"},
    // Numbers the checks used to pass, and that stopped the game in the
    // parser or in Box2D's assertions once they were floats.
    {"number beyond a double", nullptr, "{\"name\": \"circuit\", \"backgroundGrey\": 1e400}", "not valid JSON",
     "1e400"},
    {"dynamic object beyond a float", [](json& t) { objectAt(t, 3, 0)["x"] = 1e308; }, nullptr,
     "layers[3].objects[0].x", "number out of range"},
    {"rotation beyond a float", [](json& t) { objectAt(t, 3, 0)["rotation"] = 1e308; }, nullptr,
     "layers[3].objects[0].rotation", "number out of range"},
    {"scale beyond a float", [](json& t) { objectAt(t, 3, 0)["xScale"] = 1e300; }, nullptr,
     "layers[3].objects[0].xScale", "number out of range"},
    {"object far off the track", [](json& t) { objectAt(t, 2, 0)["y"] = -2e6; }, nullptr, "layers[2].objects[0].y",
     "from -1000000 to 1000000"},
    {"scale past any track", [](json& t) { objectAt(t, 2, 0)["yScale"] = 5000; }, nullptr,
     "layers[2].objects[0].yScale", "at most 1000"},
    {"drawn larger than any track",
     [](json& t) {
         // The scale of 500 is below the limit of 1000 that an earlier row expects. It is the
         // product that goes too far: 90000 * 500 = 45000000, the width quoted in the message.
         objectAt(t, 5, 0)["width"] = 90000;
         objectAt(t, 5, 0)["xScale"] = 500;
     },
     nullptr, "layers[5].objects[0]: drawn at 45000000 x 160", "larger than 1000000"},
    {"density beyond a float", [](json& t) { t["assets"]["car5_png"]["physics"]["shapes"][0]["density"] = 1e300; },
     nullptr, "assets.car5_png.physics.shapes[0].density", "number out of range"},
    {"negative friction", [](json& t) { objectAt(t, 2, 8)["physics"]["shapes"][0]["friction"] = -1; }, nullptr,
     "layers[2].objects[8].physics.shapes[0].friction", "must not be negative"},
    {"outline nearly on one line as floats",
     [](json& t) {
         // In doubles the second corner lies just off the diagonal between its neighbours, so the
         // outline is convex. Floats near 90000 are about 0.0078 apart, more than the 0.004
         // offset, so a check in doubles alone would let it through.
         objectAt(t, 2, 8)["physics"]["shapes"][0]["points"] =
             json::parse("[[-90000,-90000],[0.004,-0.004],[90000,90000],[-90000,90000]]");
     },
     nullptr, "layers[2].objects[8].physics.shapes[0].points", "too nearly on one line"},
    {"dynamic body far off its centre for its size",
     [](json& t) {
         json& physics = objectAt(t, 2, 8)["physics"];
         physics["bodyType"] = "dynamic";
         // Keeps one shape only, so the small square set next is the whole body. json::array makes
         // sure the result is a list of one element.
         physics["shapes"] = json::array({physics["shapes"][0]});
         // A square of side 0.5 about 1414 units from the object's centre. Box2D finds the inertia
         // about the origin, then subtracts mass times distance squared: 0.04 is left out of
         // 2001000 per unit of mass, which is less than a float can resolve.
         physics["shapes"][0]["points"] = json::parse("[[1000,1000],[1000.5,1000],[1000.5,1000.5],[1000,1000.5]]");
     },
     nullptr, "layers[2].objects[8]: body at this size", "too far from the object's centre"},
};

class DamagedFile : public TrackTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFile, FailsWithOneLineAndLeavesNothingBehind) {
    const Damage& d = GetParam();
    std::string dir = t.dir.path() + "/tracks";
    std::filesystem::create_directories(dir);
    std::string content = d.text ? std::string(d.text) : "";
    if (!d.text) {
        // The fixture is read afresh for each row, so no edit reaches another case.
        json track = fixtureTrack();
        d.edit(track);
        content = track.dump(1);
    }
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before the loader opens it.
    std::ofstream(dir + "/damaged.json") << content;

    // Shares the fixture's engine and real images, so only the track file can be at fault.
    levels::LevelLoader damaged(*t, dir, fixtureImages());
    // Marks to be found unchanged later: a loader that applied settings before it met the damage
    // would overwrite them.
    display().background = {0.1, 0.2, 0.3, 1};
    physics().setIterations(2, 5);
    const long objects = display().liveObjects();
    const std::size_t bodies = physics().bodyCount();
    consoleLines();  // start with an empty console

    std::string error;
    auto track = damaged.loadTrack("damaged", error);
    EXPECT_EQ(track, nullptr);
    auto lines = consoleLines();
    // Must stop the test here, because lines[0] does not exist in an empty list.
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines[0];
    EXPECT_EQ(error, line);
    EXPECT_NE(line.find("damaged.json"), std::string::npos) << line;
    EXPECT_NE(line.find(d.place), std::string::npos) << line;
    EXPECT_NE(line.find(d.problem), std::string::npos) << line;

    EXPECT_EQ(display().liveObjects(), objects);
    EXPECT_EQ(physics().bodyCount(), bodies);
    EXPECT_EQ(display().background.g, 0.2);
    EXPECT_EQ(physics().positionIterations(), 2);
    EXPECT_EQ(physics().velocityIterations(), 5);

    // The loader is fine afterwards.
    EXPECT_TRUE(load());
}

// Each row becomes a test of its own, named by byWhat. GoogleTest wants those names unique within
// the suite.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedFile, ::testing::ValuesIn(kDamages), testing_support::byWhat);

TEST_F(TrackTest, TrackWithoutAFileFailsWithOneLine) {
    consoleLines();
    std::string error;
    // Uses the fixture's own loader, so this relies on no level9.json being added to the fixture
    // tracks.
    EXPECT_EQ(loader.loadTrack("level9", error), nullptr);
    auto lines = consoleLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("level9.json"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("cannot be read"), std::string::npos) << lines[0];
}

}  // namespace
