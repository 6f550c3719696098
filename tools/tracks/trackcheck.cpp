// trackcheck: proves a track description keeps every rule the race relies on.
//
//   trackcheck levels/level1.json [levels/level2.json ...]
//   trackcheck --selftest levels/level1.json
//
// For each track it prints a table of figures next to their targets and exits
// non-zero when any rule fails. The geometry is Box2D's own: the bodies are
// built from the physics templates exactly as the level loader builds them,
// and a car is moved along the racing line testing overlaps with b2TestOverlap.
//
// --selftest breaks a good track in a table of ways and checks that each break
// is caught by the rule meant to catch it.

#include <box2d/box2d.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "levels/CarOutlines.h"
#include "levels/TrackLayers.h"

using levels::kLayerNames;
using nlohmann::json;

namespace {

constexpr double kPi = 3.14159265358979323846;

// ------------------------------------------------------------------ targets --

struct Target {
    // The expected number of path points, p1 to pN. The tables in kTargets are filled by position,
    // so a field added or moved here shifts each value after it.
    int points;
    std::map<std::string, int> road;
    std::map<std::string, int> objects;
    // The totals tie in with the tables. On the first track the road counts 25+9+4+11+6+1 make 56
    // and the object counts make 102; with 41 path points, one opponent and one player's start
    // that gives 201 in all.
    int roadTotal, objectsTotal, allTotal;
    double extentW, extentH;
    bool clockwise;
    double length;
    // The shortest and longest distance between successive path points, the one from the last
    // point back to p1 included.
    double gapMin, gapMax;
    double unlockPos, finishPos, blockadePos, startPos;  // percent of the lap
    // Distances along the racing line between the same marks as the percentages, so the two must
    // agree. On the first track the start at 98.8 % of 41900 leaves about 503 to p1, within a
    // tenth of the 520 given here.
    double unlockToFinish, finishToBlockade, blockadeToStart, startToP1;
    // The opponent's place seen from the player with both cars facing up the screen. A negative
    // value to the right means it stands on the left, as on the fourth track with -142.
    double enemyRight, enemyAhead;
    int rotFinish, rotBlockade, rotUnlock;
    double grey;
    // where the lines stand among the path points: the segment p<k> -> p<k+1>
    int unlockSeg, finishSeg;
    const char* finishWhere;  // "through", "between", "after", "midway"
};

// Indexed by track number minus one, so the order of the entries is the order of level1 to level5.
const Target kTargets[5] = {
    {41,
     {{"0_png", 25}, {"1_png", 9}, {"2_png", 4}, {"3_png", 11}, {"5_png", 6}, {"6_png", 1}},
     {{"barrier_png", 23},
      {"barrier_l_png", 32},
      {"obst1_png", 19},
      {"obst2_png", 13},
      {"obst3_png", 9},
      {"obst4_png", 2},
      {"obst5_png", 1},
      {"tree_png", 0},
      {"rock1_png", 0},
      {"rock3_png", 0},
      {"blockade_png", 1},
      {"finish_png", 1},
      {"unlock_png", 1}},
     56,
     102,
     201,
     9600,
     5400,
     true,
     41900,
     262,
     3738,
     85.7,
     94.9,
     97.5,
     98.8,
     3790,
     1100,
     530,
     520,
     120,
     0,
     0,
     0,
     78,
     105.0 / 255.0,
     35,
     41,
     "through"},
    {30,
     {{"0_png", 21}, {"1_png", 11}, {"2_png", 6}, {"3_png", 8}, {"5_png", 5}, {"6_png", 0}},
     {{"barrier_png", 25},
      {"barrier_l_png", 30},
      {"obst1_png", 14},
      {"obst2_png", 7},
      {"obst3_png", 9},
      {"obst4_png", 9},
      {"obst5_png", 15},
      {"tree_png", 1},
      {"rock1_png", 1},
      {"rock3_png", 1},
      {"blockade_png", 1},
      {"finish_png", 1},
      {"unlock_png", 1}},
     51,
     115,
     198,
     7700,
     7900,
     false,
     39200,
     377,
     2638,
     83.6,
     92.3,
     95.5,
     97.7,
     3430,
     1240,
     860,
     910,
     72,
     152,
     42,
     100,
     321,
     192.0 / 255.0,
     25,
     28,
     "between"},
    {32,
     {{"0_png", 17}, {"1_png", 12}, {"2_png", 4}, {"3_png", 10}, {"5_png", 6}, {"6_png", 0}},
     {{"barrier_png", 23},
      {"barrier_l_png", 30},
      {"obst1_png", 15},
      {"obst2_png", 10},
      {"obst3_png", 6},
      {"obst4_png", 8},
      {"obst5_png", 14},
      {"tree_png", 1},
      {"rock1_png", 0},
      {"rock3_png", 0},
      {"blockade_png", 1},
      {"finish_png", 1},
      {"unlock_png", 1}},
     49,
     110,
     193,
     10700,
     7400,
     false,
     37700,
     601,
     2452,
     85.8,
     94.3,
     95.2,
     96.1,
     3230,
     340,
     350,
     1470,
     128,
     184,
     0,
     357,
     28,
     192.0 / 255.0,
     28,
     32,
     "after"},
    {33,
     {{"0_png", 27}, {"1_png", 13}, {"2_png", 3}, {"3_png", 12}, {"5_png", 9}, {"6_png", 0}},
     {{"barrier_png", 34},
      {"barrier_l_png", 26},
      {"obst1_png", 13},
      {"obst2_png", 10},
      {"obst3_png", 7},
      {"obst4_png", 13},
      {"obst5_png", 16},
      {"tree_png", 0},
      {"rock1_png", 0},
      {"rock3_png", 0},
      {"blockade_png", 1},
      {"finish_png", 1},
      {"unlock_png", 1}},
     64,
     122,
     221,
     7600,
     10500,
     false,
     46900,
     411,
     3292,
     87.5,
     95.6,
     96.6,
     97.2,
     3820,
     470,
     310,
     1300,
     -142,
     116,
     0,
     0,
     0,
     192.0 / 255.0,
     29,
     33,
     "after"},
    {23,
     {{"0_png", 17}, {"1_png", 7}, {"2_png", 4}, {"3_png", 11}, {"5_png", 1}, {"6_png", 0}},
     {{"barrier_png", 7},
      {"barrier_l_png", 9},
      {"obst1_png", 8},
      {"obst2_png", 13},
      {"obst3_png", 5},
      {"obst4_png", 10},
      {"obst5_png", 9},
      {"tree_png", 0},
      {"rock1_png", 1},
      {"rock3_png", 1},
      {"blockade_png", 1},
      {"finish_png", 1},
      {"unlock_png", 1}},
     40,
     66,
     131,
     5800,
     6300,
     true,
     29000,
     592,
     3033,
     90.1,
     94.6,
     95.8,
     96.4,
     1310,
     350,
     180,
     1050,
     96,
     182,
     0,
     0,
     0,
     192.0 / 255.0,
     23,
     23,
     "midway"},
};

const std::set<std::string> kRoadAssets = {"0_png", "1_png", "2_png", "3_png", "5_png", "6_png"};
// What a car must not hit on the racing line and what stops the flood fill in closure(). The
// blockade is left out because it opens, and obst1_png, obst4_png and obst5_png don't count as
// solid here.
const std::set<std::string> kSolid = {"barrier_png", "barrier_l_png", "obst2_png", "obst3_png",
                                      "tree_png",    "rock1_png",     "rock3_png"};
// The objects whose distance from the racing line is measured in obstacles(). obst4_png is missing
// because it is counted there by a rule of its own.
const std::set<std::string> kScenery = {"obst1_png", "obst2_png", "obst3_png", "obst5_png",
                                        "tree_png",  "rock1_png", "rock3_png"};

// The four catalogue entries every track carries as they are; the cars'
// outlines are the game's own (fixedEntries() puts them in).
const char* const kFixedEntries = R"({
 "grass1_png": {"file": "grass1.png", "width": 590, "height": 590, "physics": {"enabled": false,
   "bodyType": "static", "sensor": false, "fixedRotation": false, "sleepingAllowed": true, "bullet": false,
   "shapes": []}},
 "car1b_png": {"file": "car1b.png", "width": 64, "height": 128, "physics": {"enabled": true,
   "bodyType": "dynamic", "sensor": false, "fixedRotation": false, "sleepingAllowed": true, "bullet": false,
   "shapes": [{"kind": "Polygon", "points": "car1b outline", "density": 1, "friction": 0, "bounce": 0, "categoryBits": 1, "maskBits": 14,
   "groupIndex": 0}]}},
 "car5_png": {"file": "car5.png", "width": 64, "height": 128, "physics": {"enabled": true,
   "bodyType": "dynamic", "sensor": false, "fixedRotation": false, "sleepingAllowed": true, "bullet": false,
   "shapes": [{"kind": "Polygon", "points": "car5 outline", "density": 1, "friction": 0, "bounce": 0, "categoryBits": 2, "maskBits": 29,
   "groupIndex": 0}]}},
 "point_png": {"file": "point.png", "width": 256, "height": 256, "physics": {"enabled": true,
   "bodyType": "dynamic", "sensor": true, "fixedRotation": false, "sleepingAllowed": true, "bullet": false,
   "shapes": [{"kind": "Rectangle", "density": 1, "friction": 0, "bounce": 0, "categoryBits": 16,
   "maskBits": 2, "groupIndex": 0}]}}
})";

// The text holds placeholder strings where the outlines belong. They are replaced here by the
// point lists the game itself uses, so a changed outline in CarOutlines.h changes what a track
// file must contain, and the catalogue rule fails until the file follows.
json fixedEntries() {
    auto outline = [](const double(&points)[8][2]) {
        json out = json::array();
        for (const auto& p : points) out.push_back({p[0], p[1]});
        return out;
    };
    json fixed = json::parse(kFixedEntries);
    fixed["car1b_png"]["physics"]["shapes"][0]["points"] = outline(levels::kPlayerCarOutline);
    fixed["car5_png"]["physics"]["shapes"][0]["points"] = outline(levels::kOpponentCarOutline);
    return fixed;
}

// -------------------------------------------------------------------- model --

struct Vec {
    double x = 0, y = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double len(Vec a) { return std::hypot(a.x, a.y); }
// A vector of length zero gives "up", (0, -1), so two path points on the same spot yield a heading
// of 0 instead of a division by zero.
Vec unit(Vec a) {
    double l = len(a);
    return l > 0 ? a * (1.0 / l) : Vec{0, -1};
}
// heading of a direction on screen: degrees clockwise from north (up)
double headingOf(Vec d) {
    // y grows downwards, hence the minus. (0, -1) gives 0, (1, 0) gives 90, and (-1, 0) gives -90,
    // which the next line turns into 270.
    double h = std::atan2(d.x, -d.y) * 180.0 / kPi;
    return h < 0 ? h + 360 : h;
}
// The signed difference in -180 to below 180, taken the short way round. For 350 and 10, 880
// modulo 360 is 160, less 180 is -20. fmod keeps the sign of its argument, so a - b must not fall
// below -540.
double angDiff(double a, double b) {
    double d = std::fmod(a - b + 540.0, 360.0) - 180.0;
    return d;
}

// One track object with its body, as the level loader builds it.
struct Obj {
    std::string name, asset, kind, layer;
    // w and h are the size as drawn, with the scale already applied for an image that has an
    // asset.
    double x = 0, y = 0, rot = 0, sx = 1, sy = 1, w = 0, h = 0;
    bool hasBody = false, sensor = false;
    std::string bodyType;
    // Shared, so copying an Obj copies pointers and not geometry. The shapes are in the body's own
    // frame and must not be changed through one copy.
    std::vector<std::shared_ptr<b2Shape>> shapes;
    b2Transform xf;
};

// Box2D is used with the track's own units, without conversion. As y grows downwards, a positive
// angle turns clockwise on screen, so a result of headingOf can be passed in as it is.
b2Transform makeXf(double x, double y, double rotDeg) {
    b2Transform xf;
    xf.Set(b2Vec2(float(x), float(y)), float(rotDeg * kPi / 180.0));
    return xf;
}

// Shapes from a physics template, in the body's frame (the loader's rules).
std::vector<std::shared_ptr<b2Shape>> buildShapes(const json& tpl, bool ofAsset, double sx, double sy, double drawnW,
                                                  double drawnH, std::string& err) {
    std::vector<std::shared_ptr<b2Shape>> out;
    if (!tpl.value("enabled", false)) return out;
    // Only a template taken from the asset is scaled. An object's own physics entry is taken to be
    // at its final size already, so scaling that one too would apply the scale twice.
    bool scaled = ofAsset && (sx != 1.0 || sy != 1.0);
    for (const auto& s : tpl.value("shapes", json::array())) {
        std::string kind = s.value("kind", "Polygon");
        if (kind == "Round") {
            auto c = std::make_shared<b2CircleShape>();
            // A circle can't be stretched, so the horizontal scale alone sets the radius.
            c->m_radius = float(s.value("radius", 0.0) * (scaled ? sx : 1.0));
            out.push_back(c);
        } else if (kind == "Rectangle") {
            auto p = std::make_shared<b2PolygonShape>();
            // The box follows the drawn size, which already contains the scale; that is why this
            // branch never looks at the scaled flag.
            p->SetAsBox(float(drawnW / 2), float(drawnH / 2));
            out.push_back(p);
        } else {
            const auto& pts = s.at("points");
            // The count is checked before Set, which can't take more vertices than Box2D's limit.
            // A polygon outside the range is reported through err and left out, while the
            // template's other shapes are still built.
            if (pts.size() < 3 || pts.size() > b2_maxPolygonVertices) {
                err = "polygon of " + std::to_string(pts.size()) + " points";
                continue;
            }
            std::vector<b2Vec2> v;
            for (const auto& q : pts)
                v.emplace_back(float(q[0].get<double>() * (scaled ? sx : 1.0)),
                               float(q[1].get<double>() * (scaled ? sy : 1.0)));
            auto p = std::make_shared<b2PolygonShape>();
            // Set makes the convex hull of the points, so a dented outline would turn into a
            // different shape without a word. The templates rule therefore tests the listed points
            // themselves for convexity.
            p->Set(v.data(), int32(v.size()));
            out.push_back(p);
        }
    }
    return out;
}

// The exception check follows the implicit moves into nlohmann::json's
// assertions, which throw nothing here.
struct Track {  // NOLINT(bugprone-exception-escape)
    json j;
    int number = 0;
    std::vector<std::vector<Obj>> layers;  // six, in file order
    std::vector<std::string> layerNames;
    // The first object of that name in the layer, or null. The pointer leads into this Track's own
    // vectors and holds only while the Track stays where it is and its layers are unchanged.
    const Obj* find(const std::string& layer, const std::string& name) const {
        for (size_t i = 0; i < layerNames.size(); ++i)
            if (layerNames[i] == layer)
                for (const auto& o : layers[i])
                    if (o.name == name) return &o;
        return nullptr;
    }
    const std::vector<Obj>& layer(const std::string& name) const {
        // Static, so that the reference returned for an unknown layer stays valid. Callers can
        // loop over the result without checking that the layer exists.
        static const std::vector<Obj> none;
        for (size_t i = 0; i < layerNames.size(); ++i)
            if (layerNames[i] == name) return layers[i];
        return none;
    }
};

// True when any shape of one touches any shape of the other. Only geometry counts: sensor flags
// and collision filters are not looked at, so a car overlaps a road sensor just as it does a wall.
// An object without shapes overlaps nothing.
bool overlap(const Obj& a, const b2Transform& xa, const Obj& b) {
    for (const auto& sa : a.shapes)
        for (const auto& sb : b.shapes)
            if (b2TestOverlap(sa.get(), 0, sb.get(), 0, xa, b.xf)) return true;
    return false;
}
bool overlap(const Obj& a, const Obj& b) { return overlap(a, a.xf, b); }

bool contains(const Obj& o, Vec p) {
    for (const auto& s : o.shapes)
        if (s->TestPoint(o.xf, b2Vec2(float(p.x), float(p.y)))) return true;
    return false;
}

// Turns the JSON into objects with bodies. A missing "assets", "layers" or "objects" key throws,
// and the callers catch that as an unreadable track; a bad polygon is only added to err, so that
// the other rules can still run.
Track load(const json& j, std::string& err) {
    Track t;
    t.j = j;
    std::string name = j.value("name", "");
    // The number stays 0 unless the name is "level" and one digit from 1 to 5. "level3" gives 3,
    // while "level12" is too long and gives 0, which the callers refuse before indexing kTargets.
    if (name.size() == 6 && name.rfind("level", 0) == 0 && name[5] >= '1' && name[5] <= '5') t.number = name[5] - '0';
    const json& assets = j.at("assets");
    for (const auto& layer : j.at("layers")) {
        t.layerNames.push_back(layer.value("name", ""));
        std::vector<Obj> objs;
        for (const auto& o : layer.at("objects")) {
            Obj ob;
            ob.layer = t.layerNames.back();
            ob.name = o.value("name", "");
            ob.kind = o.value("kind", "image");
            ob.asset = o.value("asset", "");
            ob.x = o.value("x", 0.0);
            ob.y = o.value("y", 0.0);
            ob.rot = o.value("rotation", 0.0);
            ob.sx = o.value("xScale", 1.0);
            ob.sy = o.value("yScale", 1.0);
            ob.xf = makeXf(ob.x, ob.y, ob.rot);
            const json* tpl = nullptr;
            bool ofAsset = false;
            // An image whose asset isn't in the catalogue falls to the branch for plain objects:
            // its size comes from the object itself, and it gets a body only from a physics entry
            // of its own.
            if (ob.kind == "image" && assets.contains(ob.asset)) {
                const json& a = assets.at(ob.asset);
                ob.w = a.value("width", 0.0) * ob.sx;
                ob.h = a.value("height", 0.0) * ob.sy;
                // The object's own physics entry wins over the asset's template, and ofAsset stays
                // false so that its points aren't scaled.
                if (o.contains("physics"))
                    tpl = &o.at("physics");
                else {
                    tpl = &a.at("physics");
                    ofAsset = true;
                }
            } else {
                ob.w = o.value("width", 0.0);
                ob.h = o.value("height", 0.0);
                if (o.contains("physics")) tpl = &o.at("physics");
            }
            if (tpl && tpl->value("enabled", false)) {
                std::string e;
                ob.shapes = buildShapes(*tpl, ofAsset, ob.sx, ob.sy, ob.w, ob.h, e);
                if (!e.empty()) err += ob.name + ": " + e + "; ";
                // An enabled template whose shapes were all refused, or that lists none, counts as
                // having no body.
                ob.hasBody = !ob.shapes.empty();
                ob.sensor = tpl->value("sensor", false);
                ob.bodyType = tpl->value("bodyType", "static");
            }
            objs.push_back(std::move(ob));
        }
        t.layers.push_back(std::move(objs));
    }
    return t;
}

// A car body of an asset's template at any pose.
Obj carOf(const Track& t, const std::string& asset) {
    // The pose isn't set here, so a car must be passed to overlap() together with a transform.
    // Scale 1 keeps the template's size. An asset missing from the catalogue throws.
    Obj c;
    c.asset = asset;
    const json& a = t.j.at("assets").at(asset);
    std::string unchecked;  // the catalogue rule checks the cars' entries
    c.shapes = buildShapes(a.at("physics"), true, 1, 1, a.value("width", 64.0), a.value("height", 128.0), unchecked);
    c.hasBody = true;
    return c;
}

// -------------------------------------------------------------- racing line --

struct Line {
    std::vector<Vec> p;     // p1 .. pN
    // One entry per point, rising from 0. The last point's distance is less than the total, since
    // the stretch back to p1 is counted in the total only.
    std::vector<double> s;  // distance of each point from p1
    double total = 0;
    size_t n() const { return p.size(); }
    // Takes any distance, negative or past the end, and wraps it into one lap, so callers can
    // drive backwards or beyond p1. The line must have a length above zero, as fmod divides by it.
    // dir receives the unit direction of the segment the position lies on.
    Vec at(double d, Vec* dir = nullptr) const {
        d = std::fmod(d, total);
        if (d < 0) d += total;
        // The last point at or before d. The first entry is 0, so the index can't go below zero.
        // With distances 0, 300, 700 and a lap of 1000, d = -100 becomes 900, which gives the
        // third point and the segment back to p1, two thirds of the way along.
        size_t i = size_t(std::upper_bound(s.begin(), s.end(), d) - s.begin()) - 1;
        Vec a = p[i], b = p[(i + 1) % n()];
        double L = len(b - a);
        if (dir) *dir = unit(b - a);
        return L > 0 ? a + (b - a) * ((d - s[i]) / L) : a;
    }
    // nearest point: distance along the line and distance off it
    std::pair<double, double> project(Vec q) const {
        double best = 1e300, bestS = 0;
        for (size_t i = 0; i < n(); ++i) {
            Vec a = p[i], b = p[(i + 1) % n()];
            Vec ab = b - a;
            double L2 = dot(ab, ab);
            // The foot of the perpendicular as a share of the segment, clamped so that a point
            // beyond an end is measured to that end. For a segment from (0,0) to (10,0) and the
            // point (4,3) the share is 0.4, the distance off is 3 and the position is 4 past the
            // segment's start.
            double t = L2 > 0 ? std::clamp(dot(q - a, ab) / L2, 0.0, 1.0) : 0.0;
            double d = len(a + ab * t - q);
            if (d < best) {
                best = d;
                bestS = s[i] + t * std::sqrt(L2);
            }
        }
        return {bestS, best};
    }
    // first crossing of the segment a-b with the line: distance from p1, segment index
    std::optional<std::pair<double, size_t>> crossing(Vec a, Vec b) const {
        std::optional<std::pair<double, size_t>> best;
        for (size_t i = 0; i < n(); ++i) {
            Vec c = p[i], d = p[(i + 1) % n()];
            Vec r = b - a, q = d - c;
            double den = cross(r, q);
            // Parallel segments have no single crossing and would divide by zero below.
            if (std::fabs(den) < 1e-12) continue;
            // t is the share along a-b and u the share along the path segment; both must lie
            // within 0 to 1 for the two to meet.
            double t = cross(c - a, q) / den, u = cross(c - a, r) / den;
            if (t >= 0 && t <= 1 && u >= 0 && u <= 1) {
                double at = s[i] + u * len(q);
                // When the segment cuts the line more than once, the crossing nearest after p1 is
                // kept, not the one nearest to a.
                if (!best || at < best->first) best = std::make_pair(at, i);
            }
        }
        return best;
    }
};

// Joins the path objects in file order into a closed loop. Each point's distance is noted before
// its own segment is added, so p1 gets 0 and the total ends with the stretch from the last point
// back to p1. An empty path gives an empty line with total 0.
Line racingLine(const Track& t) {
    Line L;
    for (const auto& o : t.layer("path")) L.p.push_back({o.x, o.y});
    for (size_t i = 0; i < L.p.size(); ++i) {
        L.s.push_back(L.total);
        L.total += len(L.p[(i + 1) % L.p.size()] - L.p[i]);
    }
    return L;
}

// ------------------------------------------------------------------ results --

struct Row {
    // The id is what the self-test matches a broken rule by, so renaming one means changing the
    // case that expects it. The other three strings are only for the printed table.
    std::string id, what, figure, target;
    bool ok;
};

// The attribute lets the compiler check the arguments against the format, which a variadic
// function otherwise wouldn't get. Results longer than 511 characters are cut off.
std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* f, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, f);
    vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    return buf;
}

// The tolerance is a share of the target: for 41900 at 0.05 it is 2095 either way. A target of 0
// accepts 0 only.
bool within(double v, double target, double rel) { return std::fabs(v - target) <= std::fabs(target) * rel; }

// Reads only the start of the file. A PNG opens with an 8-byte signature followed by the header
// chunk, whose width is at byte 16 and height at byte 20, both big-endian: 00 00 02 4E is 590. A
// missing, short or differently signed file returns false and leaves w and h alone.
bool pngSize(const std::string& path, int& w, int& h) {
    std::ifstream f(path, std::ios::binary);
    unsigned char b[24];
    if (!f.read(reinterpret_cast<char*>(b), 24)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(sig, sig + 8, b)) return false;
    w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
    h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
    return true;
}

double polygonArea(const json& pts) {
    // The shoelace sum. The unit square (0,0), (1,0), (1,1), (0,1) runs right, down and left on
    // screen and gives 0+1+1+0, halved to +1, so a positive result means clockwise because y grows
    // downwards.
    double a = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto& p = pts[i];
        const auto& q = pts[(i + 1) % pts.size()];
        a += p[0].get<double>() * q[1].get<double>() - q[0].get<double>() * p[1].get<double>();
    }
    return a / 2;  // > 0: clockwise on screen
}

// Going round the polygon, each corner must turn the same way. Corners that are almost straight
// are skipped, so an extra point in the middle of an edge doesn't count against it.
bool convex(const json& pts) {
    int sign = 0;
    size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        Vec a{pts[i][0], pts[i][1]}, b{pts[(i + 1) % n][0], pts[(i + 1) % n][1]},
            c{pts[(i + 2) % n][0], pts[(i + 2) % n][1]};
        double cr = cross(b - a, c - b);
        if (std::fabs(cr) < 1e-9) continue;
        int s = cr > 0 ? 1 : -1;
        if (sign && s != sign) return false;
        sign = s;
    }
    return true;
}

// ------------------------------------------------------------------- checks --

struct Checker {
    // References, so the Track and the Target must outlive the Checker. road, solids and the
    // pointers below lead into this Track as well.
    const Track& t;
    const Target& T;
    std::string imagesDir;
    std::vector<Row> rows;
    Line line;
    std::vector<const Obj*> road, solids;
    // Null until structure() finds them; run() tests them before any rule that follows them.
    const Obj *finish = nullptr, *blockade = nullptr, *unlock = nullptr, *player = nullptr, *enemy = nullptr;
    // car has the opponent's outline and is the one moved exactly along the racing line. playerCar
    // is used for the start and for the laps driven at the player's offset.
    Obj car, playerCar;
    // The distance between samples along the racing line. The cut lengths are multiples of it, and
    // the stretch searched for neighbouring pieces grows with it.
    double step = 10.0;

    Checker(const Track& tr, const Target& tg, std::string dir) : t(tr), T(tg), imagesDir(std::move(dir)) {}

    void add(const std::string& id, const std::string& what, const std::string& fig, const std::string& tgt, bool ok) {
        rows.push_back({id, what, fig, tgt, ok});
    }

    // The order matters. structure() finds the objects and fills the line, the road, the solids
    // and the two cars; arrangement() sets the loop positions that start_rules() reads;
    // road_continuity() stores the samples that lines_span() reuses.
    void run() {
        structure();
        // The rules below follow these pointers without a check. Whatever is missing here has
        // already added a failing row in structure(), so stopping early can't make a track pass.
        if (!finish || !blockade || !unlock || !player || !enemy || line.n() < 3) return;
        shape();
        arrangement();
        road_continuity();
        lines_span();
        barriers();
        obstacles();
        start_rules();
        closure();
    }

    // ---- structure, counts, names, settings, catalogue, templates, scales
    void structure() {
        const json& j = t.j;
        // The two lists default to empty and the other settings to values that can't match, so a
        // missing one fails the rule instead of throwing. Gravity is compared by value, so 0 and
        // 0.0 are both accepted.
        add("settings", "name, grey, gravity, iterations, canvas",
            fmt("%s %.4f", j.value("name", "?").c_str(), j.value("backgroundGrey", -1.0)),
            fmt("level%d %.4f", t.number, T.grey),
            j.value("name", "") == "level" + std::to_string(t.number) &&
                std::fabs(j.value("backgroundGrey", -1.0) - T.grey) < 1e-6 &&
                j.value("gravity", json::array()) == json::array({0, 0}) && j.value("positionIterations", 0) == 8 &&
                j.value("velocityIterations", 0) == 3 && j.value("canvas", json::object()).value("width", 0) == 11000 &&
                j.value("canvas", json::object()).value("height", 0) == 10000);

        bool order = t.layerNames.size() == kLayerNames.size();
        for (size_t i = 0; order && i < kLayerNames.size(); ++i) order = t.layerNames[i] == kLayerNames[i];
        std::string got, want;
        for (const auto& n : t.layerNames) got += (got.empty() ? "" : ",") + n;
        for (const char* n : kLayerNames) want += (want.empty() ? "" : ",") + std::string(n);
        add("layers", "six layers in order", got, want, order);
        // The code below reaches the layers by index 0 to 5, so it must not run on another set of
        // layers. Returning here leaves the pointers null, and run() stops as well.
        if (!order) return;

        // unique names, "img_" + number unless named
        bool unique = true, named = true;
        std::string bad;
        for (size_t i = 0; i < 6; ++i) {
            std::set<std::string> seen;
            for (const auto& o : t.layers[i]) {
                // insert reports false when the name is already in the set. The set is made anew
                // for each layer, so two layers may both hold an "img_1".
                if (!seen.insert(o.name).second) {
                    unique = false;
                    bad = o.name;
                }
                // Only the right layer excuses a name: "finish" is accepted among the objects but
                // not on the road. In the path layer any name passes here, because the path rule
                // checks those one by one.
                bool special = (i == 2 && (o.name == "finish" || o.name == "blockade" || o.name == "unlock")) ||
                               (i == 3 && o.name == "enemy") || (i == 4) || (i == 5 && o.name == "player_coord");
                // "img_12" fits, while "img_" has no digits and "img_1a" has a letter, so both are
                // refused.
                bool img = o.name.size() > 4 && o.name.rfind("img_", 0) == 0 &&
                           o.name.find_first_not_of("0123456789", 4) == std::string::npos;
                if (!special && !img) {
                    named = false;
                    bad = o.name;
                }
            }
        }
        add("names", "names unique per layer, img_<n> unless named", bad.empty() ? "ok" : bad, "ok", unique && named);

        // layer contents
        const auto& rel = t.layers[0];
        const auto& roadL = t.layers[1];
        const auto& objL = t.layers[2];
        const auto& enemyL = t.layers[3];
        const auto& pathL = t.layers[4];
        const auto& playerL = t.layers[5];
        add("relative", "layer relative empty", std::to_string(rel.size()), "0", rel.empty());
        bool roadOnly =
            std::all_of(roadL.begin(), roadL.end(), [](const Obj& o) { return kRoadAssets.count(o.asset); });
        add("road-assets", "layer road holds road pieces only", roadOnly ? "yes" : "no", "yes", roadOnly);

        std::map<std::string, int> rc, oc;
        for (const auto& o : roadL) rc[o.asset]++;
        for (const auto& o : objL) oc[o.asset]++;
        // figures listed per asset in the order of the Part's tables
        auto split = [](const std::vector<std::string>& assets, const std::map<std::string, int>& wanted,
                        std::map<std::string, int>& have, bool& ok) {
            // Builds the figure and target columns in one pass. Reading have[k] creates a zero for
            // an asset the track doesn't use, so its column shows 0 instead of going missing.
            std::string a, b;
            ok = true;
            for (const auto& k : assets) {
                a += std::to_string(have[k]) + " ";
                b += std::to_string(wanted.at(k)) + " ";
                ok = ok && have[k] == wanted.at(k);
            }
            // Catches an asset that the target table doesn't list at all, which the loop above
            // would pass over.
            for (const auto& [k, v] : have)
                if (!wanted.count(k) && v) ok = false;
            return std::make_pair(a, b);
        };
        bool ok;
        // split sets ok anew each time, so the row for these counts has to be added before the
        // next call overwrites it.
        auto [ra, rb] = split({"0_png", "1_png", "2_png", "3_png", "5_png", "6_png"}, T.road, rc, ok);
        add("road-count", fmt("road pieces %zu: 0 1 2 3 5 6", roadL.size()), ra, rb,
            ok && int(roadL.size()) == T.roadTotal);
        auto [oa, ob] =
            split({"barrier_png", "barrier_l_png", "obst1_png", "obst2_png", "obst3_png", "obst4_png", "obst5_png",
                   "tree_png", "rock1_png", "rock3_png", "blockade_png", "finish_png", "unlock_png"},
                  T.objects, oc, ok);
        add("objects-count", fmt("layer objects %zu: barrier barrier_l obst1-5 tree rock1 rock3 lines", objL.size()),
            oa, ob, ok && int(objL.size()) == T.objectsTotal);
        size_t all = 0;
        for (const auto& l : t.layers) all += l.size();
        add("all-count", "objects in all", std::to_string(all), std::to_string(T.allTotal), int(all) == T.allTotal);

        // These may come back null. The row below fails in that case, and also when a line has the
        // right name but another asset.
        finish = t.find("objects", "finish");
        blockade = t.find("objects", "blockade");
        unlock = t.find("objects", "unlock");
        bool lines = finish && blockade && unlock && finish->asset == "finish_png" &&
                     blockade->asset == "blockade_png" && unlock->asset == "unlock_png";
        add("named", "finish, blockade, unlock in layer objects", lines ? "yes" : "no", "yes", lines);
        // Left null unless the layer holds exactly this one object, so a second opponent makes the
        // rule fail and ends the run after structure().
        enemy = enemyL.size() == 1 && enemyL[0].name == "enemy" ? &enemyL[0] : nullptr;
        add("enemy", "layer enemy: one \"enemy\" of car5_png at rotation 0",
            enemy ? fmt("%s rot %g", enemy->asset.c_str(), enemy->rot) : std::to_string(enemyL.size()) + " objects",
            "car5_png rot 0", enemy && enemy->asset == "car5_png" && enemy->rot == 0);
        player = playerL.size() == 1 && playerL[0].name == "player_coord" ? &playerL[0] : nullptr;
        add("player", "layer player: one rectangle \"player_coord\", no body, rotation 0",
            player ? fmt("%s rot %g", player->kind.c_str(), player->rot) : std::to_string(playerL.size()) + " objects",
            "rect rot 0", player && player->kind == "rect" && !player->hasBody && player->rot == 0);
        bool seq = int(pathL.size()) == T.points;
        // The name must match the place in the file, p1 first, because the racing line is joined
        // in file order and the segments in the targets are counted by it.
        for (size_t i = 0; i < pathL.size(); ++i)
            seq = seq && pathL[i].name == "p" + std::to_string(i + 1) && pathL[i].asset == "point_png" &&
                  pathL[i].rot == 0;
        add("path", "path points p1..pN in order, point_png, rotation 0", std::to_string(pathL.size()),
            std::to_string(T.points), seq);

        // the catalogue
        json fixed = fixedEntries();
        bool same = true;
        std::string which;
        // Each entry is compared as a whole JSON value, so an added or missing key counts as a
        // difference, while the order of keys and the spelling of a number (1 or 1.0) do not.
        for (const auto& [k, v] : fixed.items())
            if (!j.at("assets").contains(k) || j.at("assets").at(k) != v) {
                same = false;
                which += k + " ";
            }
        add("catalogue", "grass1, car1b, car5, point entries as given", same ? "as given" : which, "as given", same);

        std::string tplBad;
        for (const auto& [k, a] : j.at("assets").items()) {
            // These four were compared in full above and would break the rules for static bodies:
            // the cars and the point are dynamic, and the grass has no body.
            if (fixed.contains(k)) continue;
            const json& ph = a.at("physics");
            bool isRoad = kRoadAssets.count(k) > 0;
            bool good = ph.value("enabled", false) && ph.value("bodyType", "static") == "static" &&
                        !ph.value("fixedRotation", false) && ph.value("sleepingAllowed", true) &&
                        !ph.value("bullet", false);
            // Sensors report a touch without stopping the car. Road, finish and unlock must let
            // cars through, while the blockade and the barriers in the next test must not.
            if (isRoad || k == "finish_png" || k == "unlock_png") good = good && ph.value("sensor", false);
            if (k == "blockade_png" || k == "barrier_png" || k == "barrier_l_png")
                good = good && !ph.value("sensor", false);
            for (const auto& s : ph.value("shapes", json::array())) {
                int cat = s.value("categoryBits", 0), mask = s.value("maskBits", 0);
                // Mask 3 covers categories 1 and 2, the two cars. The cars' own masks, 14 and 29,
                // both contain 4 and 8, so each side accepts the other. Category 0 is let through
                // here for a shape other than a road piece's; those must have 4 with a mask of
                // exactly 3.
                bool filt = cat == 0 || ((cat == 4 || cat == 8) && (mask & 3) == 3);
                if (isRoad)
                    filt = cat == 4 && mask == 3;
                else if (cat != 0)
                    filt = filt && cat == 8;
                good = good && filt && s.value("density", 1.0) == 1 && s.value("friction", 0.0) == 0 &&
                       s.value("bounce", 0.0) == 0 && s.value("groupIndex", 0) == 0;
                if (s.value("kind", "") == "Polygon") {
                    const auto& pts = s.at("points");
                    // At least three and at most eight points, convex and clockwise on screen. The
                    // size is tested first, but the other two calls don't depend on it.
                    good = good && pts.size() >= 3 && pts.size() <= 8 && convex(pts) && polygonArea(pts) > 0;
                    // Points are measured from the centre of the image and may stand out by half a
                    // unit to allow for rounding: at width 590, x may run from -295.5 to 295.5.
                    for (const auto& p : pts)
                        good = good && std::fabs(p[0].get<double>()) <= a.value("width", 0.0) / 2 + 0.5 &&
                               std::fabs(p[1].get<double>()) <= a.value("height", 0.0) / 2 + 0.5;
                }
            }
            if (ph.value("shapes", json::array()).empty()) good = false;
            if (!good) tplBad += k + " ";
        }
        add("templates",
            "templates: static, sensors where needed, filters 4/8 with mask 3, polygons <= 8, convex, clockwise",
            tplBad.empty() ? "ok" : tplBad, "ok", tplBad.empty());

        // An empty folder name leaves the whole rule out. Otherwise each catalogue image must
        // exist as a PNG whose own size equals the width and height the entry gives; the -1
        // defaults make an entry without a size fail.
        if (!imagesDir.empty()) {
            std::string missing;
            for (const auto& [k, a] : j.at("assets").items()) {
                int w = 0, h = 0;
                if (!pngSize(imagesDir + "/" + a.value("file", ""), w, h) || w != a.value("width", -1) ||
                    h != a.value("height", -1))
                    missing += a.value("file", "?") + " ";
            }
            add("images", "asset images present at their natural sizes", missing.empty() ? "ok" : missing, "ok",
                missing.empty());
        }

        // scales
        std::string scaleBad;
        int bigHairs = 0, thin = 0;
        for (size_t i = 0; i < 6; ++i)
            for (const auto& o : t.layers[i]) {
                if (o.sx == 1 && o.sy == 1) continue;
                // Both numbers have an exact binary form (1.84765625 is 473/256), so comparing
                // them with == is reliable. The scale is tied to this one object on this one
                // track.
                if (t.number == 1 && o.name == "blockade" && o.sx == 1.84765625 && o.sy == 1.25) continue;
                // The fourth track's stretched pieces are recognised by asset and drawn size,
                // rounded to whole units, and not by their scale factors.
                if (t.number == 4 && o.asset == "5_png" && std::lround(o.w) == 1328 && std::lround(o.h) == 672) {
                    bigHairs++;
                    continue;
                }
                if (t.number == 4 && o.asset == "0_png" && std::lround(o.w) == 288 && std::lround(o.h) == 928) {
                    thin++;
                    continue;
                }
                scaleBad += o.name + " ";
            }
        bool scaleOk = scaleBad.empty();
        // The exceptions are also required: leaving the two large bends or the narrow straight at
        // scale 1 fails the rule just as an extra scale does. The same goes for the first track's
        // blockade below.
        if (t.number == 4) scaleOk = scaleOk && bigHairs == 2 && thin == 1;
        if (t.number == 1) scaleOk = scaleOk && blockade && blockade->sx == 1.84765625 && blockade->sy == 1.25;
        add("scales", "only the scales allowed", scaleBad.empty() ? "ok" : scaleBad, "ok", scaleOk);

        line = racingLine(t);
        // Only pieces with a body count as road from here on, since the checks work on shapes and
        // not on images. The index in this vector is the piece number stored in touches.
        for (const auto& o : roadL)
            if (o.hasBody) road.push_back(&o);
        for (const auto& o : objL)
            if (o.hasBody && kSolid.count(o.asset)) solids.push_back(&o);
        car = carOf(t, "car5_png");
        playerCar = carOf(t, "car1b_png");
    }

    // True when the point lies inside some road piece's shape. Gaps between pieces count as off
    // the road even where the images would cover them.
    bool onRoad(Vec p) const {
        for (const Obj* r : road)
            if (contains(*r, p)) return true;
        return false;
    }

    // ---- extent, length, spacing, direction
    void shape() {
        // Starts inside out, so the first shape sets all four limits. The box is taken from the
        // physics shapes of the road, which may be smaller than the images drawn.
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        for (const Obj* r : road)
            for (const auto& s : r->shapes) {
                b2AABB box;
                s->ComputeAABB(&box, r->xf, 0);
                lo[0] = std::min(lo[0], double(box.lowerBound.x));
                lo[1] = std::min(lo[1], double(box.lowerBound.y));
                hi[0] = std::max(hi[0], double(box.upperBound.x));
                hi[1] = std::max(hi[1], double(box.upperBound.y));
            }
        double w = hi[0] - lo[0], h = hi[1] - lo[1];
        add("extent", "extent of the road, w x h", fmt("%.0f x %.0f", w, h),
            fmt("%.0f x %.0f +-5%%", T.extentW, T.extentH), within(w, T.extentW, 0.05) && within(h, T.extentH, 0.05));
        add("length", "length of the racing line", fmt("%.0f", line.total), fmt("%.0f +-5%%", T.length),
            within(line.total, T.length, 0.05));
        double gmin = 1e300, gmax = 0;
        // The modulo brings in the stretch from the last point back to p1. With the first track's
        // 262 and 3738 the slack allows gaps from 235.8 to 4111.8.
        for (size_t i = 0; i < line.n(); ++i) {
            double g = len(line.p[(i + 1) % line.n()] - line.p[i]);
            gmin = std::min(gmin, g);
            gmax = std::max(gmax, g);
        }
        add("spacing", "distances between successive path points", fmt("%.0f .. %.0f", gmin, gmax),
            fmt("%.0f .. %.0f (10%% slack)", T.gapMin, T.gapMax), gmin >= T.gapMin * 0.9 && gmax <= T.gapMax * 1.1);
        double area = 0;
        // The same sum as in polygonArea, left undivided because only its sign is needed.
        for (size_t i = 0; i < line.n(); ++i) area += cross(line.p[i], line.p[(i + 1) % line.n()]);
        bool cw = area > 0;  // y grows downwards
        add("direction", "direction of travel on screen", cw ? "clockwise" : "anticlockwise",
            T.clockwise ? "clockwise" : "anticlockwise", cw == T.clockwise);
    }

    // ---- loop positions, distances, rotations, opponent, the last stretch
    double lineCross(const Obj* o, size_t* seg = nullptr) const {
        // A line object lies along its own x axis, so its two ends are half its drawn width either
        // side of the centre, turned by its rotation. The result is the distance from p1 where
        // that segment cuts the racing line, or -1 when it misses it; seg is then left unchanged.
        double hw = o->w / 2;
        double r = o->rot * kPi / 180.0;
        Vec ax{std::cos(r), std::sin(r)};
        Vec c{o->x, o->y};
        auto x = line.crossing(c - ax * hw, c + ax * hw);
        if (!x) return -1;
        if (seg) *seg = x->second;
        return x->first;
    }

    // Distances from p1 of the unlock, the finish, the blockade and the player's start.
    // arrangement() sets them; a line that doesn't cross the path keeps -1, and the rows below
    // turn that into a failure.
    double sU = -1, sF = -1, sB = -1, sS = -1;

    void arrangement() {
        size_t segU = 0, segF = 0;
        sU = lineCross(unlock, &segU);
        sF = lineCross(finish, &segF);
        sB = lineCross(blockade);
        // The start is a plain rectangle beside the line and not a segment across it, so its
        // nearest point on the line is used instead of a crossing.
        sS = line.project({player->x, player->y}).first;
        double L = line.total;
        auto pos = [&](double s) { return s < 0 ? std::string("does not cross") : fmt("%.1f%%", 100 * s / L); };
        // The tolerance is one point of the percentage and not one percent of the target: 94.9
        // accepts 93.9 to 95.9.
        auto near = [&](double s, double tgt) { return s >= 0 && std::fabs(100 * s / L - tgt) <= 1.0; };
        add("pos-unlock", "unlock line: loop position", pos(sU), fmt("%.1f%% +-1", T.unlockPos), near(sU, T.unlockPos));
        add("pos-finish", "finish line: loop position", pos(sF), fmt("%.1f%% +-1", T.finishPos), near(sF, T.finishPos));
        add("pos-blockade", "blockade: loop position", pos(sB), fmt("%.1f%% +-1", T.blockadePos),
            near(sB, T.blockadePos));
        add("pos-start", "player's start: loop position", pos(sS), fmt("%.1f%% +-1", T.startPos), near(sS, T.startPos));
        auto dist = [&](const char* id, const char* what, double a, double b, double tgt) {
            // Distance forwards from a to b, also across p1: on a lap of 41900, from 41500 to 300
            // is 700 and not -41200. Either mark missing gives -1, which fails.
            double d = (a < 0 || b < 0) ? -1 : std::fmod(b - a + L, L);
            add(id, what, fmt("%.0f", d), fmt("%.0f +-10%%", tgt), d >= 0 && within(d, tgt, 0.10));
        };
        dist("d-unlock-finish", "along the line: unlock to finish", sU, sF, T.unlockToFinish);
        dist("d-finish-blockade", "along the line: finish to blockade", sF, sB, T.finishToBlockade);
        dist("d-blockade-start", "along the line: blockade to player's start", sB, sS, T.blockadeToStart);
        // The lap length stands for p1 at the end of the lap, so this is what remains from the
        // start to p1.
        dist("d-start-p1", "along the line: player's start to p1", sS, L, T.startToP1);

        // where the lines stand among the points
        std::string where;
        // Segments are counted from 0 here and from 1 in the targets: index 34 is the stretch from
        // p35 to p36, written as 35.
        bool whereOk = sU >= 0 && sF >= 0 && int(segU) + 1 == T.unlockSeg;
        // The finish line's place in its segment, as a share of it here and as a distance from its
        // first point in fromP. Both are -1 when the line doesn't cross the path.
        double fracF = sF >= 0 ? (sF - line.s[segF]) / len(line.p[(segF + 1) % line.n()] - line.p[segF]) : -1;
        double fromP = sF >= 0 ? sF - line.s[segF] : -1;
        std::string f = T.finishWhere;
        // A line standing at a point may fall just before or just after it. For p41 it may be up
        // to 120 past p41, or in the last tenth of the segment that leads from p40 to p41.
        if (f == "through")
            whereOk = whereOk && ((int(segF) + 1 == T.finishSeg && fromP <= 120) ||
                                  (int(segF) + 2 == T.finishSeg && fracF >= 0.9));
        else if (f == "between")
            whereOk = whereOk && int(segF) + 1 == T.finishSeg;
        else if (f == "after")
            whereOk = whereOk && int(segF) + 1 == T.finishSeg && fromP <= 400;
        else
            whereOk = whereOk && int(segF) + 1 == T.finishSeg && fracF >= 0.3 && fracF <= 0.7;
        add("among-points", "lines among the path points",
            fmt("unlock after p%zu, finish %.0f after p%zu", segU + 1, fromP, segF + 1),
            fmt("unlock after p%d, finish %s p%d", T.unlockSeg, T.finishWhere, T.finishSeg), whereOk);

        auto square = [&](const Obj* o, double s) {
            Vec d;
            line.at(s, &d);
            double normal = o->rot;  // the line's normal heading is its rotation (image y axis)
            double off = std::fabs(angDiff(headingOf(d), normal));
            // A line can be turned half round and still lie square across the road. With a
            // rotation of 184 and a heading of 0 the difference is 176, and 180 less that is 4
            // degrees off.
            return std::min(off, 180 - off);
        };
        // 99 stands for a line that doesn't cross the path and is above the 20 degrees allowed.
        double qF = sF >= 0 ? square(finish, sF) : 99, qB = sB >= 0 ? square(blockade, sB) : 99,
               qU = sU >= 0 ? square(unlock, sU) : 99;
        add("rotations", "rotations of finish, blockade, unlock",
            fmt("%g %g %g (%.0f, %.0f, %.0f deg off square)", finish->rot, blockade->rot, unlock->rot, qF, qB, qU),
            fmt("%d %d %d (<= 20 off)", T.rotFinish, T.rotBlockade, T.rotUnlock),
            finish->rot == T.rotFinish && blockade->rot == T.rotBlockade && unlock->rot == T.rotUnlock && qF <= 20 &&
                qB <= 20 && qU <= 20);
        // y grows downwards, so "ahead" is the player's y less the opponent's. This reads as right
        // and ahead only because both cars face north, which the next rule makes sure of.
        double right = enemy->x - player->x, ahead = player->y - enemy->y;
        add("opponent", "opponent's start from the player's (right, ahead)", fmt("%.1f, %.1f", right, ahead),
            fmt("%.0f, %.0f +-5", T.enemyRight, T.enemyAhead),
            std::fabs(right - T.enemyRight) <= 5 && std::fabs(ahead - T.enemyAhead) <= 5);
        // From the last point to p1, the stretch on which the cars stand at the start.
        Vec last = line.p[0] - line.p.back();
        double hl = std::fabs(angDiff(headingOf(last), 0));
        add("north", "last stretch into p1 heads north; cars at rotation 0", fmt("%.1f deg", hl), "<= 8 deg",
            hl <= 8 && player->rot == 0 && enemy->rot == 0);
    }

    // ---- continuity of the road along the racing line
    std::vector<std::vector<int>> touches;  // per sample: road pieces the car touches
    // Centre and direction of travel at each sample, kept so that lines_span() can put the car in
    // the same places again.
    std::vector<Vec> samplePos, sampleDir;

    void road_continuity() {
        // Rounded up so that the samples cover the whole lap: 41900 at a step of 10 makes 4190 of
        // them. Sample i lies at i times the step, and the last is followed by the first.
        int n = int(std::ceil(line.total / step));
        touches.assign(n, {});
        samplePos.resize(n);
        sampleDir.resize(n);
        int offSamples = 0, noRoad = 0, broken = 0, joints = 0;
        double worstDepth = 0, longest = 0, run = 0;
        int badCuts = 0;
        for (int i = 0; i < n; ++i) {
            Vec d;
            Vec p = line.at(i * step, &d);
            samplePos[i] = p;
            sampleDir[i] = d;
            b2Transform xf = makeXf(p.x, p.y, headingOf(d));
            // Pieces are added in rising order, so two samples touch the same pieces exactly when
            // their vectors are equal; counting joints below relies on that.
            for (size_t k = 0; k < road.size(); ++k)
                if (overlap(car, xf, *road[k])) touches[i].push_back(int(k));
            if (touches[i].empty()) noRoad++;
            if (!onRoad(p)) {
                offSamples++;
                // Each sample off the road adds one step to the current stretch. Fifteen in a row
                // make 150 and still pass; a sixteenth makes 160, and the stretch counts as a bad
                // cut once it ends.
                run += step;
                worstDepth = std::max(worstDepth, depthOff(p));
            } else {
                if (run > 0) {
                    longest = std::max(longest, run);
                    if (run > kCutLength) badCuts++;
                }
                run = 0;
            }
        }
        // A stretch that is still open after the last sample never met the branch that closes it,
        // so it is closed here.
        if (run > 0) {
            longest = std::max(longest, run);
            if (run > kCutLength) badCuts++;
        }
        for (int i = 0; i < n; ++i) {
            const auto& a = touches[(i + n - 1) % n];
            const auto& b = touches[i];
            if (a != b) joints++;
            // The car must have at least one piece in common with the sample before. If the whole
            // set changes between two samples, it left the last piece before reaching the next.
            // Sample 0 is compared with the last one, so the joint at the end of the lap counts
            // too.
            bool shared =
                std::any_of(a.begin(), a.end(), [&](int k) { return std::find(b.begin(), b.end(), k) != b.end(); });
            if (!shared) broken++;
        }
        add("car-on-road", "a car on the racing line always touches the road", fmt("%d samples without road", noRoad),
            "0", noRoad == 0);
        add("joints", "at every joint the car touches the next piece before leaving the last",
            fmt("%d joints, %d broken", joints, broken), "0 broken", broken == 0);
        add("line-on-road", "the racing line runs inside road fixtures",
            fmt("%.0f of %.0f off the road", offSamples * step, line.total),
            fmt("cuts <= %.0f long, <= %.0f deep", kCutLength, kCutDepth), badCuts == 0 && worstDepth <= kCutDepth);
        add("cuts", "short cuts across the inside of bends (longest, deepest)",
            fmt("%.0f long, %.0f deep", longest, worstDepth), fmt("<= %.0f, <= %.0f", kCutLength, kCutDepth),
            longest <= kCutLength && worstDepth <= kCutDepth);
        int offPts = 0;
        for (const auto& p : line.p)
            if (!onRoad(p)) offPts++;
        add("points-on-road", "every path point stands on the road", fmt("%d off", offPts), "0", offPts == 0);
        // every piece is driven over, and pieces that overlap are neighbours along the lap
        std::vector<int> first(road.size(), -1);
        // Notes the first sample at which each piece is touched. A piece that keeps -1 is never
        // driven over and is counted as unused.
        for (int i = 0; i < n; ++i)
            for (int k : touches[i])
                if (first[k] < 0) first[k] = i;
        int orphans = int(std::count(first.begin(), first.end(), -1));
        int crossings = 0;
        for (size_t a = 0; a < road.size(); ++a)
            for (size_t b = a + 1; b < road.size(); ++b) {
                // Only pieces that are both driven over and whose shapes overlap can be a
                // crossing; unused ones are counted already.
                if (first[a] < 0 || first[b] < 0 || !overlap(*road[a], *road[b])) continue;
                // pieces touch when they are consecutive: their contact stretches meet
                bool meet = false;
                for (int i = 0; i < n && !meet; ++i) {
                    const auto& ti = touches[i];
                    bool hasA = std::find(ti.begin(), ti.end(), int(a)) != ti.end();
                    bool hasB = std::find(ti.begin(), ti.end(), int(b)) != ti.end();
                    meet = hasA && hasB;
                    if (!meet && (hasA || hasB)) {
                        // If one piece is touched at a sample, the other must follow within 30
                        // samples, 300 units along the lap. Overlapping pieces for which this
                        // never holds belong to distant parts of the lap, which means the road
                        // runs across itself.
                        for (int k = 1; k <= 30 && !meet; ++k) {
                            const auto& tj = touches[(i + k) % n];
                            meet = std::find(tj.begin(), tj.end(), int(hasA ? b : a)) != tj.end();
                        }
                    }
                }
                if (!meet) crossings++;
            }
        add("pieces", "every piece driven over; overlapping pieces are neighbours",
            fmt("%d unused, %d crossings", orphans, crossings), "0, 0", orphans == 0 && crossings == 0);
    }

    static constexpr double kCutLength = 150.0;  // a cut across a bend, along the line
    static constexpr double kCutDepth = 30.0;    // how far past the road's edge the line may go

    // Finds the distance from p to the nearest road shape by halving: a circle that touches the
    // road lowers the upper limit, one that doesn't raises the lower. Twenty halvings of 400 leave
    // an error below 0.001. A point farther off than 400 comes back as 400, which is well past the
    // depth allowed.
    double depthOff(Vec p) const {
        double lo = 0, hi = 400;
        for (int it = 0; it < 20; ++it) {
            double r = (lo + hi) / 2;
            b2CircleShape c;
            c.m_radius = float(r);
            b2Transform xf = makeXf(p.x, p.y, 0);
            bool hit = false;
            for (const Obj* o : road)
                for (const auto& s : o->shapes)
                    if (b2TestOverlap(&c, 0, s.get(), 0, xf, o->xf)) {
                        hit = true;
                        break;
                    }
            (hit ? hi : lo) = r;
        }
        return hi;
    }

    // ---- the three lines span the road, and the car meets each once a lap
    void lines_span() {
        for (const Obj* o : {finish, unlock, blockade}) {
            double hw = o->w / 2;
            double r = o->rot * kPi / 180.0;
            Vec ax{std::cos(r), std::sin(r)};
            Vec c{o->x, o->y};
            // -1 means that no road edge was found within the line's half length, so the line is
            // too short on that side and the rule fails.
            double edge[2] = {-1, -1};
            bool centre = onRoad(c);
            for (int side = 0; side < 2; ++side) {
                Vec dir = side ? ax : ax * -1.0;
                // Walks outwards from the centre in steps of 5 and stops at the first point off
                // the road, so the edge is found to within 5 units.
                for (double d = 0; d <= hw; d += 5)
                    if (!onRoad(c + dir * d)) {
                        edge[side] = d;
                        break;
                    }
            }
            // The line must reach at least 20 beyond the road's edge on both sides, so a car can't
            // slip round its end. With a half length of 300 the edges may lie at 280 at most.
            bool ok = centre && edge[0] > 0 && edge[1] > 0 && edge[0] <= hw - 20 && edge[1] <= hw - 20;
            add("span-" + o->name, o->name + " spans the road (road edges from its centre, half length)",
                fmt("%.0f / %.0f of %.0f", edge[0], edge[1], hw), "both inside", ok);
        }
        int n = int(touches.size());
        for (const Obj* o : {finish, unlock, blockade}) {
            std::vector<char> hit(n);
            for (int i = 0; i < n; ++i)
                hit[i] = overlap(car, makeXf(samplePos[i].x, samplePos[i].y, headingOf(sampleDir[i])), *o);
            int starts = 0;
            // Counts the samples where a touch begins, with the last sample standing before the
            // first. A touch that runs across p1 is therefore counted once and not twice.
            for (int i = 0; i < n; ++i)
                if (hit[i] && !hit[(i + n - 1) % n]) starts++;
            add("once-" + o->name, "a car on the racing line meets the " + o->name + " once a lap", fmt("%d", starts),
                "1", starts == 1);
        }
        int solidHits = 0;
        std::string what;
        for (int i = 0; i < n; ++i) {
            b2Transform xf = makeXf(samplePos[i].x, samplePos[i].y, headingOf(sampleDir[i]));
            // One hit per sample is enough, so the figure counts samples and not objects. The name
            // shown is the one from the last sample that hit something.
            for (const Obj* s : solids)
                if (overlap(car, xf, *s)) {
                    solidHits++;
                    what = s->name;
                    break;
                }
        }
        add("clear", "a car on the racing line hits no wall, tyre, stand, tree or rock",
            solidHits ? fmt("%d samples (%s)", solidHits, what.c_str()) : "clear", "clear", solidHits == 0);
    }

    // ---- barriers: 995-long segments laid end to end in straight runs
    void barriers() {
        std::vector<const Obj*> bars;
        for (const auto& o : t.layer("objects"))
            if (o.asset == "barrier_png" || o.asset == "barrier_l_png") bars.push_back(&o);
        // The number of the run each barrier belongs to, -1 while it has none.
        std::vector<int> comp(bars.size(), -1);
        int runs = 0;
        for (size_t i = 0; i < bars.size(); ++i) {
            if (comp[i] >= 0) continue;
            // Collects a whole run from its first barrier: each one taken off the stack adds its
            // direct neighbours, which get their number at once so that none is added twice.
            std::vector<size_t> stack{i};
            comp[i] = runs;
            while (!stack.empty()) {
                size_t a = stack.back();
                stack.pop_back();
                for (size_t b = 0; b < bars.size(); ++b) {
                    if (comp[b] >= 0 || bars[b]->asset != bars[a]->asset) continue;
                    bool up = bars[a]->asset == "barrier_png";
                    // barrier_png stands upright, so its runs go along y; barrier_l_png lies flat
                    // and its runs go along x. The two kinds are never joined.
                    double along = up ? std::fabs(bars[b]->y - bars[a]->y) : std::fabs(bars[b]->x - bars[a]->x);
                    double across = up ? std::fabs(bars[b]->x - bars[a]->x) : std::fabs(bars[b]->y - bars[a]->y);
                    // Neighbours are in line and exactly one length apart, to within half a unit.
                    // Barriers at y 0, 995 and 1990 with the same x make one run, though the outer
                    // two are not neighbours themselves.
                    if (across < 0.5 && std::fabs(along - 995) < 0.5) {
                        comp[b] = runs;
                        stack.push_back(b);
                    }
                }
            }
            runs++;
        }
        std::vector<int> size(runs);
        for (int c : comp) size[c]++;
        int single = int(std::count(size.begin(), size.end(), 1));
        int rot0 = 0;
        for (const Obj* b : bars)
            if (b->rot == 0) rot0++;
        add("barrier-runs", "barriers laid end to end, 995 apart, at rotation 0",
            fmt("%zu in %d runs, %d alone, %d at rotation 0", bars.size(), runs, single, rot0),
            "no lone barrier, all at 0", single == 0 && rot0 == int(bars.size()));
        // fence: outside the road's bounding box
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        for (const Obj* r : road)
            for (const auto& s : r->shapes) {
                b2AABB box;
                s->ComputeAABB(&box, r->xf, 0);
                lo[0] = std::min(lo[0], double(box.lowerBound.x));
                lo[1] = std::min(lo[1], double(box.lowerBound.y));
                hi[0] = std::max(hi[0], double(box.upperBound.x));
                hi[1] = std::max(hi[1], double(box.upperBound.y));
            }
        int fence = 0, onRoadBars = 0;
        for (const Obj* b : bars) {
            // Judged by the barrier's centre: beyond the road's bounding box on any side is
            // enough.
            if (b->x < lo[0] || b->x > hi[0] || b->y < lo[1] || b->y > hi[1]) fence++;
            for (const Obj* r : road)
                if (overlap(*b, *r)) {
                    onRoadBars++;
                    break;
                }
        }
        double share = bars.empty() ? 0 : double(fence) / bars.size();
        // The fifth track has only 16 barriers, so its lower share asks for 7 of them outside,
        // where 45 % would ask for 8.
        double need = t.number == 5 ? 0.40 : 0.45;
        add("fence", "barriers fencing the track area; none on the road",
            fmt("%d of %zu (%.0f%%), %d on road", fence, bars.size(), 100 * share, onRoadBars),
            fmt(">= %.0f%%, 0 on road", 100 * need), share >= need && onRoadBars == 0);
    }

    // ---- obstacles along the road's edges
    void obstacles() {
        int edge = 0, total = 0, onRd = 0, oil = 0, oilOn = 0;
        for (const auto& o : t.layer("objects")) {
            // Judged only by whether its centre is on the road, so it must not reach the count of
            // scenery below.
            if (o.asset == "obst4_png") {
                oil++;
                if (onRoad({o.x, o.y})) oilOn++;
                continue;
            }
            if (!kScenery.count(o.asset)) continue;
            total++;
            double d = line.project({o.x, o.y}).second;
            if (d >= 250 && d <= 500) edge++;
            if (onRoad({o.x, o.y})) onRd++;
        }
        double share = total ? double(edge) / total : 1;
        // total / 10 is a whole-number division. On the first track's 42 objects it allows 4 on
        // the road, and at least 30 must be in the band to make 70 %.
        add("obstacles", "obstacle centres 250..500 from the racing line; on the road",
            fmt("%d of %d (%.0f%%), %d on road", edge, total, 100 * share, onRd), ">= 70%, <= 10% on road",
            share >= 0.70 && onRd <= total / 10);
        // A track without any is given a share in the middle of the range, so the rule passes.
        double oilShare = oil ? double(oilOn) / oil : 0.5;
        add("oil", "obst4_png standing on the road", fmt("%d of %d", oilOn, oil), "about half (30..70%)",
            oilShare >= 0.3 && oilShare <= 0.7);
    }

    // ---- the track is closed: from the road no car reaches beyond the art
    //
    // The race puts a solid edge round the area the track's art covers (the
    // rectangle round every road piece and every object of the objects layer
    // as drawn): four walls, kEdge thick, just outside it, overlapping at the
    // corners (race/Boundary.cpp builds the same). A flood fill over a grid of
    // that area and a margin beyond it, from the path points, through every
    // cell that no solid object and no wall overlaps, must reach no cell
    // outside the art. The blockade does not count: it opens in every race.
    static constexpr double kEdge = 500;
    // The side of a grid square. A smaller one follows the shapes more closely, but the number of
    // squares grows with its inverse square.
    static constexpr double kCell = 20;
    bool edgeOpen[4] = {false, false, false, false};  // self-test: a wall left out (above, below, left, right)

    struct Area {
        double left, top, right, bottom;
    };
    Area artArea() const {
        Area a{1e300, 1e300, -1e300, -1e300};
        for (const char* name : {"road", "objects"})
            for (const auto& o : t.layer(name)) {
                double r = o.rot * kPi / 180.0;
                // Half the width and height of the upright box round a turned rectangle. An object
                // 200 by 100 turned by 90 degrees gives 50 and 100. Unlike shape(), this measures
                // the drawn size, so objects without a body count too.
                double ex = std::fabs(o.w / 2 * std::cos(r)) + std::fabs(o.h / 2 * std::sin(r));
                double ey = std::fabs(o.w / 2 * std::sin(r)) + std::fabs(o.h / 2 * std::cos(r));
                a.left = std::min(a.left, o.x - ex);
                a.right = std::max(a.right, o.x + ex);
                a.top = std::min(a.top, o.y - ey);
                a.bottom = std::max(a.bottom, o.y + ey);
            }
        return a;
    }

    void closure() {
        const Area art = artArea();
        const double w = art.right - art.left, h = art.bottom - art.top;
        const double cx = (art.left + art.right) / 2, cy = (art.top + art.bottom) / 2;
        std::vector<Obj> walls;
        // Centre x, centre y, width and height of each wall, in the order edgeOpen uses: above,
        // below, left, right. The two kEdge added to the lengths make the walls overlap at the
        // corners, so no gap is left there.
        const double box[4][4] = {{cx, art.top - kEdge / 2, w + 2 * kEdge, kEdge},
                                  {cx, art.bottom + kEdge / 2, w + 2 * kEdge, kEdge},
                                  {art.left - kEdge / 2, cy, kEdge, h + 2 * kEdge},
                                  {art.right + kEdge / 2, cy, kEdge, h + 2 * kEdge}};
        for (int k = 0; k < 4; ++k) {
            if (edgeOpen[k]) continue;
            Obj wall;
            wall.x = box[k][0];
            wall.y = box[k][1];
            wall.xf = makeXf(wall.x, wall.y, 0);
            auto shape = std::make_shared<b2PolygonShape>();
            shape->SetAsBox(float(box[k][2] / 2), float(box[k][3] / 2));
            wall.shapes.push_back(shape);
            walls.push_back(wall);
        }
        // The grid: the art, the walls and a margin beyond them.
        const double margin = kEdge + 10 * kCell;
        // The margin is 500 for the wall and ten squares of 20 more, 700 on each side. Without the
        // strip beyond the walls there would be no square for the fill to escape to, and any track
        // would seem closed.
        const double x0 = art.left - margin, y0 = art.top - margin;
        const int nx = int(std::ceil((w + 2 * margin) / kCell)), ny = int(std::ceil((h + 2 * margin) / kCell));
        // One byte per square, row by row: square (i, j) is at j * nx + i. The product is taken in
        // size_t so that it can't overflow an int.
        std::vector<unsigned char> blocked(size_t(nx) * ny, 0);
        b2PolygonShape cell;
        cell.SetAsBox(float(kCell / 2), float(kCell / 2));
        auto block = [&](const Obj& o) {
            for (const auto& sh : o.shapes) {
                b2AABB bb;
                sh->ComputeAABB(&bb, o.xf, 0);
                // The shape's bounding box picks the squares to test, with one more on each side
                // because the conversion to int cuts off the fraction. The limits are clamped to
                // the grid, and the exact test below decides.
                int i0 = std::max(0, int((bb.lowerBound.x - x0) / kCell) - 1);
                int i1 = std::min(nx - 1, int((bb.upperBound.x - x0) / kCell) + 1);
                int j0 = std::max(0, int((bb.lowerBound.y - y0) / kCell) - 1);
                int j1 = std::min(ny - 1, int((bb.upperBound.y - y0) / kCell) + 1);
                for (int j = j0; j <= j1; ++j)
                    for (int i = i0; i <= i1; ++i) {
                        unsigned char& c = blocked[size_t(j) * nx + i];
                        // Already blocked by another shape; skipping it saves the costlier overlap
                        // test.
                        if (c) continue;
                        b2Transform at = makeXf(x0 + (i + 0.5) * kCell, y0 + (j + 0.5) * kCell, 0);
                        if (b2TestOverlap(sh.get(), 0, &cell, 0, o.xf, at)) c = 1;
                    }
            }
        };
        for (const Obj* o : solids) block(*o);
        for (const Obj& o : walls) block(o);
        // From the path points, four ways round.
        std::vector<unsigned char> seen(blocked.size(), 0);
        std::vector<int> todo;
        // Starting from every path point covers parts of the road that might not be joined to each
        // other. A point outside the grid or in a blocked square starts nothing.
        for (const Vec& p : line.p) {
            int i = int((p.x - x0) / kCell), j = int((p.y - y0) / kCell);
            if (i < 0 || j < 0 || i >= nx || j >= ny) continue;
            size_t k = size_t(j) * nx + i;
            if (!blocked[k] && !seen[k]) {
                // Squares are marked when they are queued and not when they are taken, so each
                // enters the queue once at most.
                seen[k] = 1;
                todo.push_back(int(k));
            }
        }
        auto outside = [&](int i, int j) {
            double x = x0 + (i + 0.5) * kCell, y = y0 + (j + 0.5) * kCell;
            // Tested at the square's centre with one square of slack, so a square that only
            // straddles the edge of the art isn't taken for an escape.
            return x < art.left - kCell || x > art.right + kCell || y < art.top - kCell || y > art.bottom + kCell;
        };
        std::optional<Vec> escape;
        long reached = 0;
        for (size_t q = 0; q < todo.size() && !escape; ++q) {
            int i = todo[q] % nx, j = todo[q] / nx;
            ++reached;
            if (outside(i, j)) {
                escape = Vec{x0 + (i + 0.5) * kCell, y0 + (j + 0.5) * kCell};
                break;
            }
            // Sides only and no diagonals: two blocked squares that meet at a corner hold the fill
            // back.
            const int di[4] = {1, -1, 0, 0}, dj[4] = {0, 0, 1, -1};
            for (int d = 0; d < 4; ++d) {
                int a = i + di[d], b = j + dj[d];
                if (a < 0 || b < 0 || a >= nx || b >= ny) continue;
                size_t k = size_t(b) * nx + a;
                if (blocked[k] || seen[k]) continue;
                seen[k] = 1;
                todo.push_back(int(k));
            }
        }
        // reached must be above zero, because a fill that never started, with each path point in a
        // blocked square, would prove nothing.
        add("closed", "closed: from the road nothing beyond the art is reached",
            escape ? fmt("open: out at (%.0f, %.0f)", escape->x, escape->y)
                   : fmt("closed, art %.0f..%.0f x %.0f..%.0f", art.left, art.right, art.top, art.bottom),
            "closed", !escape && reached > 0);
    }

    // ---- the start, reversing, the unlock before the blockade, the first lap
    void start_rules() {
        // Both cars stand at rotation 0, as the rule on the last stretch demands. The player is
        // tested with its own outline and the opponent with that of car5_png.
        b2Transform pxf = makeXf(player->x, player->y, 0), exf = makeXf(enemy->x, enemy->y, 0);
        std::string hit;
        for (const Obj* o : {finish, blockade, unlock}) {
            if (overlap(playerCar, pxf, *o)) hit += "player-" + o->name + " ";
            if (overlap(car, exf, *o)) hit += "opponent-" + o->name + " ";
        }
        add("start-clear", "at the start neither car touches a line", hit.empty() ? "clear" : hit, "clear",
            hit.empty());

        // a car driving along the racing line, keeping the player's offset from it
        auto [s0, off0] = line.project({player->x, player->y});
        Vec d0;
        Vec base = line.at(s0, &d0);
        Vec rel = Vec{player->x, player->y} - base;
        // The player's sideways distance from the line, positive to the right. Heading north, d0
        // is (0, -1); a start 60 to the right has rel (60, 0) and the cross product is +60.
        double lat = cross(d0, rel) >= 0 ? len(rel) : -len(rel);  // > 0: right of travel
        // The pose at s along the line, moved sideways by that offset and turned to the direction
        // of travel. line.at wraps, so s may run below zero or past the lap.
        auto carAt = [&](double s) {
            Vec d;
            Vec p = line.at(s, &d);
            Vec right{-d.y, d.x};  // right of travel on screen
            Vec q = p + right * lat;
            return makeXf(q.x, q.y, headingOf(d));
        };
        // reversing from the grid
        std::string firstBack = "nothing";
        // Backs away from the start for up to 4000 units in steps of 5. If both lines are touched
        // at the same step the blockade counts, since it is tested first. Meeting neither leaves
        // "nothing", which fails.
        for (double s = 0; s < 4000; s += 5) {
            b2Transform xf = carAt(s0 - s);
            if (overlap(playerCar, xf, *blockade)) {
                firstBack = "blockade";
                break;
            }
            if (overlap(playerCar, xf, *finish)) {
                firstBack = "finish";
                break;
            }
        }
        add("reverse", "a car reversing from the grid meets first", firstBack, "blockade", firstBack == "blockade");
        // forward: the unlock before the blockade's place, the finish after 95..98 % of a lap
        double L = line.total;
        // The way forward from the start to the blockade, across p1. It is measured to where the
        // blockade cuts the racing line and not to the first touch of the car's outline.
        double toBlockade = std::fmod(sB - s0 + L, L);
        double unlockAt = -1, finishAt = -1;
        // Runs 1000 past a full lap so that a finish line touched late still gets a figure. It
        // ends as soon as both lines have been met.
        for (double s = 0; s < L + 1000; s += 5) {
            b2Transform xf = carAt(s0 + s);
            if (unlockAt < 0 && overlap(playerCar, xf, *unlock)) unlockAt = s;
            if (finishAt < 0 && overlap(playerCar, xf, *finish)) finishAt = s;
            if (unlockAt >= 0 && finishAt >= 0) break;
        }
        add("unlock-first", "following the line, the unlock comes before the blockade's place",
            fmt("unlock at %.0f, blockade at %.0f", unlockAt, toBlockade), "unlock first",
            unlockAt >= 0 && unlockAt < toBlockade);
        double share = finishAt < 0 ? -1 : 100 * finishAt / L;
        // The limits are 95 and 98 with one point of slack each. On the first track's targets the
        // start is at 98.8 % and the finish at 94.9 %, so the line lies 96.1 % of a lap ahead; the
        // car's nose touches it a little sooner.
        add("first-lap", "first touch of the finish line, share of a lap", fmt("%.1f%%", share), "95..98% (+-1)",
            share >= 94.0 && share <= 99.0);
        (void)off0;
    }
};

// ------------------------------------------------------------------- output --

bool report(const std::string& file, const Checker& c) {
    bool ok = true;
    std::printf("\n%s  (track %d)\n", file.c_str(), c.t.number);
    std::printf("  %-68s %-40s %-30s\n", "rule", "figure", "target");
    for (const auto& r : c.rows) {
        std::printf("  %-68s %-40s %-30s %s\n", r.what.c_str(), r.figure.c_str(), r.target.c_str(),
                    r.ok ? "ok" : "FAIL");
        ok = ok && r.ok;
    }
    // The failures are listed again after the table, so they needn't be searched for among the
    // rules that pass.
    for (const auto& r : c.rows)
        if (!r.ok) std::printf("  FAILED: %s: %s, wanted %s\n", r.what.c_str(), r.figure.c_str(), r.target.c_str());
    return ok;
}

// The images folder is a sibling of the one the track file is in. "levels/level1.json" gives
// "levels/../Images"; a bare "level1.json" has no slash, so its folder is taken as "./".
std::string imagesFor(const std::string& file) {
    std::string dir = file.substr(0, file.find_last_of('/') + 1);
    if (dir.empty()) dir = "./";
    return dir + "../Images";
}

// False both for a file that can't be opened and for one that can't be parsed, with the reason on
// stderr. j must not be used after that.
bool readJson(const std::string& file, json& j) {
    std::ifstream f(file);
    if (!f) {
        std::fprintf(stderr, "trackcheck: cannot open %s\n", file.c_str());
        return false;
    }
    try {
        f >> j;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "trackcheck: %s is not valid JSON: %s\n", file.c_str(), e.what());
        return false;
    }
    return true;
}

// Runs the rules on JSON already in memory and returns the rows alone, so that the self-test can
// try altered copies. A track that can't be loaded, or whose name gives no number, comes back as a
// single failing row.
std::vector<Row> checkJson(const json& j, const std::string& images, int* number = nullptr,
                           const std::function<void(Checker&)>& tweak = {}) {
    std::string err;
    Track t;
    try {
        t = load(j, err);
    } catch (const std::exception& e) {
        return {{"load", "track description readable", e.what(), "readable", false}};
    }
    if (number) *number = t.number;
    if (t.number < 1) return {{"settings", "name levelN", j.value("name", "?"), "level1..level5", false}};
    Checker c(t, kTargets[t.number - 1], images);
    // Applied before the run, when the Checker has its defaults but hasn't looked at the track
    // yet.
    if (tweak) tweak(c);
    c.run();
    // Added after the run because the bad polygons were found while loading. The rules have been
    // checked without those shapes.
    if (!err.empty()) c.rows.push_back({"shapes", "shapes build", err, "ok", false});
    return c.rows;
}

// ----------------------------------------------------------------- selftest --

json* findObj(json& j, const std::string& layer, const std::string& name) {
    // A pointer into j, or null. Adding or removing objects in that layer can invalidate it.
    for (auto& l : j["layers"])
        if (l["name"] == layer)
            for (auto& o : l["objects"])
                if (o["name"] == name) return &o;
    return nullptr;
}

// A reference to the layer's objects, so a case can change them in place. An unknown layer throws,
// since there is nothing to return.
json& layerOf(json& j, const std::string& layer) {
    for (auto& l : j["layers"])
        if (l["name"] == layer) return l["objects"];
    throw std::runtime_error("no layer " + layer);
}

// Returns 2 when the file can't be read, and 1 when the track fails before any change or when a
// break goes unnoticed. 0 means each case was caught by the rule it names.
int selftest(const std::string& file) {
    json good;
    if (!readJson(file, good)) return 2;
    std::string images = imagesFor(file);
    // The ids of the rules that fail, as a set, since the cases ask only whether one id is among
    // them.
    auto failing = [&](const json& j, const std::function<void(Checker&)>& tweak = {}) {
        std::set<std::string> ids;
        for (const auto& r : checkJson(j, images, nullptr, tweak))
            if (!r.ok) ids.insert(r.id);
        return ids;
    };
    auto base = failing(good);
    // The cases prove something only on a track that passes: if a rule failed already, a break
    // couldn't be credited with it.
    if (!base.empty()) {
        std::printf("selftest: %s does not pass to begin with\n", file.c_str());
        return 1;
    }
    struct Case {
        const char* what;
        // Must be the id given to add(). Other rules may fail along with it.
        const char* caught;  // the rule that must fail
        std::function<void(json&)> mutate;
        std::function<void(Checker&)> tweak = {};  // a change to the race's side of a rule
    };
    // The changes reach pieces and points by fixed index, so the track used must have at least 11
    // road pieces and 10 path points.
    std::vector<Case> cases = {
        {"a road piece taken away", "road-count",
         [](json& j) { layerOf(j, "road").erase(layerOf(j, "road").begin() + 5); }},
        {"a road piece moved off the line", "car-on-road",
         [](json& j) {
             auto& r = layerOf(j, "road")[10];
             r["x"] = r["x"].get<double>() + 600;
         }},
        {"layers swapped", "layers", [](json& j) { std::swap(j["layers"][1], j["layers"][2]); }},
        {"a path point renamed", "path", [](json& j) { layerOf(j, "path")[4]["name"] = "p50"; }},
        {"two path points swapped", "length",
         [](json& j) {
             // The names are put right after the swap, so the path rule still sees p1 to pN in
             // order and the detour has to show in the length.
             std::swap(layerOf(j, "path")[5], layerOf(j, "path")[9]);
             layerOf(j, "path")[5]["name"] = "p6";
             layerOf(j, "path")[9]["name"] = "p10";
         }},
        {"finish moved 1500 along the road", "pos-finish",
         [](json& j) {
             auto* f = findObj(j, "objects", "finish");
             (*f)["y"] = (*f)["y"].get<double>() - 1500;
         }},
        {"unlock turned", "rotations",
         [](json& j) {
             auto* u = findObj(j, "objects", "unlock");
             (*u)["rotation"] = (*u)["rotation"].get<int>() + 30;
         }},
        {"finish shrunk", "span-finish",
         [](json& j) {
             auto* f = findObj(j, "objects", "finish");
             (*f)["xScale"] = 0.3;
         }},
        {"opponent moved", "opponent",
         [](json& j) { layerOf(j, "enemy")[0]["x"] = layerOf(j, "enemy")[0]["x"].get<double>() + 20; }},
        {"finish made solid", "templates", [](json& j) { j["assets"]["finish_png"]["physics"]["sensor"] = false; }},
        {"car5 polygon changed", "catalogue",
         [](json& j) { j["assets"]["car5_png"]["physics"]["shapes"][0]["points"][0][0] = 0; }},
        {"a barrier scaled", "scales",
         [](json& j) {
             for (auto& o : layerOf(j, "objects"))
                 if (o["asset"] == "barrier_png") {
                     o["yScale"] = 1.1;
                     break;
                 }
         }},
        {"a barrier moved out of its run", "barrier-runs",
         [](json& j) {
             for (auto& o : layerOf(j, "objects"))
                 if (o["asset"] == "barrier_png") {
                     // 300 is no multiple of the 995 between neighbours, so the barrier loses its
                     // place in the run and stands alone.
                     o["y"] = o["y"].get<double>() + 300;
                     break;
                 }
         }},
        {"start moved onto the blockade", "start-clear",
         [](json& j) {
             auto* b = findObj(j, "objects", "blockade");
             auto& p = layerOf(j, "player")[0];
             auto& e = layerOf(j, "enemy")[0];
             // Both cars are moved by the same amount, so their distance from each other stays
             // right and the opponent rule isn't what fails.
             double dy = b->at("y").get<double>() - p["y"].get<double>();
             double dx = b->at("x").get<double>() - p["x"].get<double>();
             p["x"] = p["x"].get<double>() + dx;
             p["y"] = p["y"].get<double>() + dy;
             e["x"] = e["x"].get<double>() + dx;
             e["y"] = e["y"].get<double>() + dy;
         }},
        {"blockade put before the finish", "reverse",
         [](json& j) {
             auto* b = findObj(j, "objects", "blockade");
             auto* f = findObj(j, "objects", "finish");
             // Only the places change hands; names and rotations stay, so a car backing from the
             // grid now comes to the finish first.
             std::swap((*b)["x"], (*f)["x"]);
             std::swap((*b)["y"], (*f)["y"]);
         }},
        {"a tyre wall put on the racing line", "clear",
         [](json& j) {
             auto& p = layerOf(j, "path")[7];
             for (auto& o : layerOf(j, "objects"))
                 if (o["asset"] == "obst2_png") {
                     // Put exactly on a path point, where a car following the line is sure to run
                     // into it.
                     o["x"] = p["x"];
                     o["y"] = p["y"];
                     break;
                 }
         }},
        {"grey changed", "settings", [](json& j) { j["backgroundGrey"] = 0.5; }},
        {"two objects share a name", "names",
         [](json& j) { layerOf(j, "road")[3]["name"] = layerOf(j, "road")[4]["name"]; }},
        {"the edge's left wall left out", "closed", [](json&) {}, [](Checker& c) { c.edgeOpen[2] = true; }},
        {"the edge's right wall left out", "closed", [](json&) {}, [](Checker& c) { c.edgeOpen[3] = true; }},
    };
    int bad = 0;
    std::printf("selftest on %s\n", file.c_str());
    for (auto& c : cases) {
        // Each case starts from a fresh copy, so the breaks don't add up.
        json j = good;
        c.mutate(j);
        auto ids = failing(j, c.tweak);
        bool caught = ids.count(c.caught) > 0;
        std::string all;
        for (const auto& id : ids) all += id + " ";
        std::printf("  %-40s caught by %-18s %s   (failing: %s)\n", c.what, c.caught, caught ? "ok" : "MISSED",
                    all.c_str());
        if (!caught) bad++;
    }
    return bad ? 1 : 0;
}

// Returns 0 when all tracks pass, 1 when a rule fails or a file can't be used, and 2 for a call
// without the arguments it needs.
int run(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: trackcheck [--selftest] level.json...\n");
        return 2;
    }
    if (std::string(argv[1]) == "--selftest") {
        if (argc < 3) return 2;
        return selftest(argv[2]);
    }
    bool ok = true;
    // A file that can't be read or loaded is noted and skipped, so the remaining tracks are still
    // checked.
    for (int i = 1; i < argc; ++i) {
        json j;
        if (!readJson(argv[i], j)) {
            ok = false;
            continue;
        }
        int number = 0;
        std::string err;
        Track t;
        try {
            t = load(j, err);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "trackcheck: %s: %s\n", argv[i], e.what());
            ok = false;
            continue;
        }
        number = t.number;
        if (number < 1) {
            std::fprintf(stderr, "trackcheck: %s: name must be level1..level5\n", argv[i]);
            ok = false;
            continue;
        }
        // Keeps references to t and to the table entry; t lives in the same pass of the loop, so
        // it outlasts the Checker.
        Checker c(t, kTargets[number - 1], imagesFor(argv[i]));
        c.run();
        if (!err.empty()) c.rows.push_back({"shapes", "shapes build", err, "ok", false});
        // report() stands before && so that it runs for each track. The other way round, the
        // tables after the first failure would not be printed.
        ok = report(argv[i], c) && ok;
    }
    std::printf("\n%s\n", ok ? "all tracks pass" : "some rules FAIL");
    return ok ? 0 : 1;
}

}  // namespace

// The last stop for exceptions thrown while the rules run, such as a key missing from an asset's
// entry. They end with 2, apart from the 1 that means a rule failed.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "trackcheck: %s\n", e.what());
        return 2;
    }
}
