/*
 * Turns the text of a track file into a checked TrackDescription, and a physics template into a
 * body definition. parseTrack parses the JSON, then describe walks it from the top down through
 * small readers, each given a value together with its path in the file. The first value that fails
 * a check throws Bad with that path, and parseTrack turns it into the error text. The result is
 * built in a local and handed over only when everything has passed. bodyFromTemplate does no
 * checking of its own: it relies on the ranges enforced while reading.
 */
#include "levels/TrackDescription.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace levels {

namespace {

using nlohmann::json;

// A data error: where in the file, and what is wrong there. Thrown only
// inside this file and always caught by parseTrack.
struct Bad {
    // `place` is the path alone, `what` the rest of the sentence; parseTrack joins them with ": ".
    std::string place, what;
};

constexpr std::size_t kMaxPoints = 8;  // Box2D's polygon limit

// Bounds well beyond any real track and well inside what the display and
// Box2D (single precision, metres) can hold: positions and turns, sizes
// (asset sizes, rectangles, radii, outline points, strokes), scales, and the
// physics settings. Gravity is in m/s².
constexpr double kMaxCoordinate = 1e6;
constexpr double kMaxRotation = 1e6;
constexpr double kMaxSize = 1e5;
constexpr double kMaxScale = 1000;
constexpr double kMaxDensity = 1e6;
// Also the upper bound for "bounce".
constexpr double kMaxFriction = 1000;
constexpr double kMaxGravity = 1000;

// The top level has an empty place, so its fields read as "gravity" and not ".gravity"; deeper
// ones join up, as in "canvas.width".
std::string key(const std::string& place, const std::string& k) { return place.empty() ? k : place + "." + k; }
// Counts from 0 like the JSON list itself: the third layer is "layers[2]".
std::string index(const std::string& place, std::size_t i) { return place + "[" + std::to_string(i) + "]"; }

std::string kindOf(const json& v) {
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a text";
    if (v.is_boolean()) return "true or false";
    if (v.is_null()) return "null";
    if (v.is_array()) return "a list";
    if (v.is_object()) return "an object";
    return v.type_name();
}

// Being noreturn, it lets the readers below carry on after a failed check as if the type were
// right.
[[noreturn]] void wrongType(const json& v, const std::string& place, const char* expected) {
    throw Bad{place, std::string("expected ") + expected + ", found " + kindOf(v)};
}

// Hands back the very reference it was given, so the check can be wrapped around a lookup. The
// reference points into the parsed document and is good only as long as that lives.
const json& object(const json& v, const std::string& place) {
    if (!v.is_object()) wrongType(v, place, "an object");
    return v;
}

const json& list(const json& v, const std::string& place) {
    if (!v.is_array()) wrongType(v, place, "a list");
    return v;
}

// `obj` must already have passed object(): on any other type find() gives end(), and the error
// would say "missing" instead of naming the wrong type. A field holding null counts as present and
// fails later in its type check.
const json& field(const json& obj, const std::string& place, const char* k) {
    auto it = obj.find(k);
    if (it == obj.end()) throw Bad{key(place, k), "missing"};
    return *it;
}

// Null means the field is absent. A field written as null still gives a pointer, so "density":
// null is a type error and does not fall back to the default.
const json* optional(const json& obj, const char* k) {
    auto it = obj.find(k);
    return it == obj.end() ? nullptr : &*it;
}

// Takes whole and fractional JSON numbers alike. The float test refuses values such as 1e39, which
// a double holds but a float turns into infinity.
double number(const json& v, const std::string& place) {
    if (!v.is_number()) wrongType(v, place, "a number");
    double d = v.get<double>();
    // Every number ends up a float somewhere (Box2D): beyond one is out of range.
    if (!std::isfinite(d) || !std::isfinite(float(d))) throw Bad{place, "number out of range"};
    return d;
}

// Writes whole numbers without a fraction, so a limit reads "100000" where dump() would give
// "100000.0". The 1e15 bound keeps the cast well inside a long long.
std::string shown(double d) {
    if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    return json(d).dump();
}

// Checks the upper end only, and `hi` itself passes. Callers test the lower end separately,
// through positive() or a check for negative values.
double atMost(double d, const std::string& place, double hi) {
    if (d > hi) throw Bad{place, "must be at most " + shown(hi) + ", not " + shown(d)};
    return d;
}

// Both ends pass: with a bound of 1000, -1000 is accepted and 1000.5 is refused.
double within(double d, const std::string& place, double bound) {
    if (d < -bound || d > bound)
        throw Bad{place, "must be from " + shown(-bound) + " to " + shown(bound) + ", not " + shown(d)};
    return d;
}

double number(const json& obj, const std::string& place, const char* k) {
    return number(field(obj, place, k), key(place, k));
}

// The default stands in only for an absent field; one that is present with the wrong type is still
// an error.
double numberOr(const json& obj, const std::string& place, const char* k, double otherwise) {
    const json* v = optional(obj, k);
    return v ? number(*v, key(place, k)) : otherwise;
}

// Without `otherwise` the field is required. A default goes through the same test as a read value,
// so it must be above 0 too.
double positive(const json& obj, const std::string& place, const char* k, std::optional<double> otherwise = {}) {
    double d = otherwise ? numberOr(obj, place, k, *otherwise) : number(obj, place, k);
    if (d <= 0) throw Bad{key(place, k), "must be greater than 0, not " + json(d).dump()};
    return d;
}

// Judges the value, not how it is written: 3.0 passes as 3, while 2.5 is refused. Both limits are
// included, and checking them first keeps the casts to long and int exact.
long whole(const json& v, const std::string& place, long lo, long hi) {
    double d = number(v, place);
    if (d != std::floor(d)) wrongType(v, place, "a whole number");
    if (d < lo || d > hi)
        throw Bad{place, "must be from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not " + v.dump()};
    return long(d);
}

// Strict: 0, 1 or the text "true" are not taken as booleans.
bool boolean(const json& v, const std::string& place) {
    if (!v.is_boolean()) wrongType(v, place, "true or false");
    return v.get<bool>();
}

bool booleanOr(const json& obj, const std::string& place, const char* k, bool otherwise) {
    const json* v = optional(obj, k);
    return v ? boolean(*v, key(place, k)) : otherwise;
}

std::string text(const json& v, const std::string& place) {
    if (!v.is_string()) wrongType(v, place, "a text");
    return v.get<std::string>();
}

std::string text(const json& obj, const std::string& place, const char* k) {
    return text(field(obj, place, k), key(place, k));
}

// Three values leave alpha at 1, fully opaque. The size test must come before the loop, since `c`
// has room for four.
plat::Color color(const json& v, const std::string& place) {
    list(v, place);
    if (v.size() != 3 && v.size() != 4)
        throw Bad{place, "expected [r, g, b, a], found " + std::to_string(v.size()) + " values"};
    double c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < v.size(); ++i) c[i] = number(v[i], index(place, i));
    return {c[0], c[1], c[2], c[3]};
}

// Reads the fields common to all kinds first, then those of its own kind. A fault in a common
// field is therefore reported before one in the radius or the points.
ShapeRecord shape(const json& v, const std::string& place) {
    object(v, place);
    ShapeRecord s;
    s.place = place;
    // The kind must be a text but may hold any word: "Circle" becomes a polygon, and without a
    // "points" list fails as missing that field.
    std::string kind = text(v, place, "kind");
    // Anything that is neither a rectangle nor a round is read as a polygon.
    s.kind = kind == "Rectangle" ? ShapeRecord::Kind::Rectangle
             : kind == "Round"   ? ShapeRecord::Kind::Round
                                 : ShapeRecord::Kind::Polygon;
    s.density = numberOr(v, place, "density", 1);
    s.friction = numberOr(v, place, "friction", 0);
    s.bounce = numberOr(v, place, "bounce", 0);
    // The negative tests are needed because atMost below looks at the upper end only.
    if (s.density < 0) throw Bad{key(place, "density"), "must not be negative"};
    if (s.friction < 0) throw Bad{key(place, "friction"), "must not be negative"};
    if (s.bounce < 0) throw Bad{key(place, "bounce"), "must not be negative"};
    atMost(s.density, key(place, "density"), kMaxDensity);
    atMost(s.friction, key(place, "friction"), kMaxFriction);
    atMost(s.bounce, key(place, "bounce"), kMaxFriction);
    // Required for every shape, 0 included. The limit of 0xFFFF is what lets bodyFromTemplate
    // narrow it to 16 bits without loss.
    s.categoryBits = int(whole(field(v, place, "categoryBits"), key(place, "categoryBits"), 0, 0xFFFF));
    // A filter needs both halves: "categoryBits" of 2 without "maskBits" is reported as missing.
    // With category 0 the mask may be left out, but one that is given is still checked.
    if (s.categoryBits > 0 || optional(v, "maskBits"))
        s.maskBits = int(whole(field(v, place, "maskBits"), key(place, "maskBits"), 0, 0xFFFF));
    // The range is that of a signed 16-bit integer, which the fixture definition stores.
    if (const json* g = optional(v, "groupIndex"))
        s.groupIndex = int(whole(*g, key(place, "groupIndex"), -32768, 32767));

    // Scratch fixture, filled only for polygons, to ask the physics layer whether it takes the
    // outline.
    plat::FixtureDef check;
    switch (s.kind) {
        case ShapeRecord::Kind::Rectangle:
            return s;  // the object's drawn size decides
        case ShapeRecord::Kind::Round:
            s.radius = atMost(positive(v, place, "radius"), key(place, "radius"), kMaxSize);
            return s;
        case ShapeRecord::Kind::Polygon: {
            std::string at = key(place, "points");
            const json& pts = list(field(v, place, "points"), at);
            // Only the upper limit is tested here, before any point is read; a list that is too
            // short is left to checkFixture.
            if (pts.size() > kMaxPoints)
                throw Bad{at, "a polygon has at most " + std::to_string(kMaxPoints) + " points, this one has " +
                                  std::to_string(pts.size())};
            for (std::size_t i = 0; i < pts.size(); ++i) {
                std::string pi = index(at, i);
                list(pts[i], pi);
                if (pts[i].size() != 2) throw Bad{pi, "expected a point [x, y]"};
                // Points are relative to the image centre, so negative coordinates are normal and
                // the bound applies both ways.
                s.points.emplace_back(within(number(pts[i][0], index(pi, 0)), index(pi, 0), kMaxSize),
                                      within(number(pts[i][1], index(pi, 1)), index(pi, 1), kMaxSize));
            }
            check.shape = plat::FixtureDef::Shape::Polygon;
            check.points = s.points;
            std::string why;
            // Checked while the path is still known, so a refused outline is reported at its
            // "points" list in the file.
            if (!plat::Physics::checkFixture(check, why)) throw Bad{at, why};
            return s;
        }
    }
    return s;
}

PhysicsTemplate physicsTemplate(const json& v, const std::string& place, bool ofAsset) {
    object(v, place);
    PhysicsTemplate t;
    t.ofAsset = ofAsset;
    t.enabled = boolean(field(v, place, "enabled"), key(place, "enabled"));
    // Returning here leaves the other fields unread, so even a malformed shape in a disabled
    // template does not stop the track from loading.
    if (!t.enabled) return t;  // the rest does not matter
    // A template without "bodyType" is static.
    std::string type = "static";
    if (const json* b = optional(v, "bodyType")) type = text(*b, key(place, "bodyType"));
    if (type != "static" && type != "dynamic")
        throw Bad{key(place, "bodyType"), "expected \"static\" or \"dynamic\", found \"" + type + "\""};
    t.dynamic = type == "dynamic";
    t.sensor = booleanOr(v, place, "sensor", false);
    t.fixedRotation = booleanOr(v, place, "fixedRotation", false);
    t.sleepingAllowed = booleanOr(v, place, "sleepingAllowed", true);
    t.bullet = booleanOr(v, place, "bullet", false);
    // "shapes" may be absent or empty; the template is then valid, but bodyFromTemplate makes no
    // body from it.
    if (const json* shapes = optional(v, "shapes")) {
        std::string at = key(place, "shapes");
        list(*shapes, at);
        for (std::size_t i = 0; i < shapes->size(); ++i) t.shapes.push_back(shape((*shapes)[i], index(at, i)));
    }
    return t;
}

AssetRecord asset(const json& v, const std::string& place) {
    object(v, place);
    AssetRecord a;
    a.file = text(v, place, "file");
    if (a.file.empty()) throw Bad{key(place, "file"), "empty file name"};
    a.width = atMost(positive(v, place, "width"), key(place, "width"), kMaxSize);
    a.height = atMost(positive(v, place, "height"), key(place, "height"), kMaxSize);
    // Required even for an asset that has no body; {"enabled": false} is enough.
    a.physics = physicsTemplate(field(v, place, "physics"), key(place, "physics"), true);
    return a;
}

// "kind" decides where the size comes from: an image must name an asset, a rectangle must give its
// own width and height.
ObjectRecord objectRecord(const json& v, const std::string& place) {
    object(v, place);
    ObjectRecord o;
    o.place = place;
    o.name = text(v, place, "name");
    std::string kind = text(v, place, "kind");
    if (kind == "image")
        o.kind = ObjectRecord::Kind::Image;
    else if (kind == "rect")
        o.kind = ObjectRecord::Kind::Rect;
    else
        throw Bad{key(place, "kind"), "expected \"image\" or \"rect\", found \"" + kind + "\""};
    o.x = within(number(v, place, "x"), key(place, "x"), kMaxCoordinate);
    o.y = within(number(v, place, "y"), key(place, "y"), kMaxCoordinate);
    // Absent scales are 1, and zero or negative ones are refused, so an object cannot be mirrored
    // through its scale.
    o.xScale = atMost(positive(v, place, "xScale", 1.0), key(place, "xScale"), kMaxScale);
    o.yScale = atMost(positive(v, place, "yScale", 1.0), key(place, "yScale"), kMaxScale);
    o.rotation = within(numberOr(v, place, "rotation", 0), key(place, "rotation"), kMaxRotation);
    if (o.kind == ObjectRecord::Kind::Image) {
        // Kept as a plain name and not compared with the catalogue here, so code that looks it up
        // must allow for a name that is not there.
        o.asset = text(v, place, "asset");
        // An image's size is the asset's times the scale; the record's copy
        // is only checked for its type.
        numberOr(v, place, "width", 0);
        numberOr(v, place, "height", 0);
    } else {
        o.width = atMost(positive(v, place, "width"), key(place, "width"), kMaxSize);
        o.height = atMost(positive(v, place, "height"), key(place, "height"), kMaxSize);
    }
    // Without a style the defaults of ObjectRecord stand: a stroke of width 1 with alpha 0 and an
    // opaque white fill. Colours left out of a given style keep them as well.
    if (const json* style = optional(v, "style")) {
        std::string at = key(place, "style");
        object(*style, at);
        o.strokeWidth = numberOr(*style, at, "strokeWidth", 1);
        if (o.strokeWidth < 0) throw Bad{key(at, "strokeWidth"), "must not be negative"};
        atMost(o.strokeWidth, key(at, "strokeWidth"), kMaxSize);
        if (const json* c = optional(*style, "strokeColor")) o.strokeColor = color(*c, key(at, "strokeColor"));
        if (const json* c = optional(*style, "fillColor")) o.fillColor = color(*c, key(at, "fillColor"));
    }
    // Absent and disabled differ: an absent template leaves `physics` empty, while {"enabled":
    // false} fills it and so replaces the asset's template with one that gives no body. Passing
    // false for `ofAsset` keeps its shapes from being scaled.
    if (const json* p = optional(v, "physics")) o.physics = physicsTemplate(*p, key(place, "physics"), false);
    return o;
}

// Fills `t` in reading order and stops at the first error, so `t` may be half filled when this
// throws; parseTrack then drops it.
void describe(const json& doc, TrackDescription& t) {
    object(doc, "(top level)");
    t.name = text(doc, "", "name");
    t.backgroundGrey = number(doc, "", "backgroundGrey");
    if (t.backgroundGrey < 0 || t.backgroundGrey > 1) throw Bad{"backgroundGrey", "must be from 0 to 1"};
    const json& g = list(field(doc, "", "gravity"), "gravity");
    if (g.size() != 2) throw Bad{"gravity", "expected [x, y]"};
    t.gravityX = within(number(g[0], "gravity[0]"), "gravity[0]", kMaxGravity);
    t.gravityY = within(number(g[1], "gravity[1]"), "gravity[1]", kMaxGravity);
    t.positionIterations = int(whole(field(doc, "", "positionIterations"), "positionIterations", 1, 1000));
    t.velocityIterations = int(whole(field(doc, "", "velocityIterations"), "velocityIterations", 1, 1000));
    const json& canvas = object(field(doc, "", "canvas"), "canvas");
    t.canvasWidth = atMost(positive(canvas, "canvas", "width"), "canvas.width", kMaxCoordinate);
    t.canvasHeight = atMost(positive(canvas, "canvas", "height"), "canvas.height", kMaxCoordinate);

    const json& assets = object(field(doc, "", "assets"), "assets");
    for (auto it = assets.begin(); it != assets.end(); ++it)
        t.assets[it.key()] = asset(it.value(), "assets." + it.key());

    const json& layers = list(field(doc, "", "layers"), "layers");
    // The count must be settled before the loop, which uses the same index for kLayerNames.
    if (layers.size() != kLayerNames.size())
        throw Bad{"layers",
                  "expected " + std::to_string(kLayerNames.size()) + " layers, found " + std::to_string(layers.size())};
    for (std::size_t i = 0; i < layers.size(); ++i) {
        std::string at = index("layers", i);
        const json& l = object(layers[i], at);
        LayerRecord layer;
        layer.name = text(l, at, "name");
        // Layers must stand in the fixed order, not merely be present: "road" belongs at
        // layers[1], and anywhere else it is an error. This makes a layer's index in `t.layers`
        // agree with layerIndex().
        if (layer.name != kLayerNames[i])
            throw Bad{key(at, "name"),
                      std::string("expected \"") + kLayerNames[i] + "\", found \"" + layer.name + "\""};
        std::string objs = key(at, "objects");
        const json& records = list(field(l, at, "objects"), objs);
        for (std::size_t j = 0; j < records.size(); ++j)
            layer.objects.push_back(objectRecord(records[j], index(objs, j)));
        t.layers.push_back(std::move(layer));
    }
}

}  // namespace

// `out` is written only on success and `error` only on failure; the other one keeps what it held.
bool parseTrack(const std::string& content, TrackDescription& out, std::string& error) {
    json doc;
    try {
        doc = json::parse(content);
    } catch (const json::exception& e) {
        // A parse error, or a number beyond a double (out_of_range).
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
        std::string what = e.what();
        auto cut = what.find("] ");
        error = "not valid JSON: " + (cut == std::string::npos ? what : what.substr(cut + 2));
        return false;
    }
    // A fresh description for each call, so nothing already in `out` mixes with the new track.
    TrackDescription t;
    try {
        describe(doc, t);
    } catch (const Bad& bad) {
        error = bad.place + ": " + bad.what;
        return false;
    } catch (const json::exception& e) {
        error = std::string("unreadable: ") + e.what();
        return false;
    }
    out = std::move(t);
    return true;
}

// Expects a template that came through parseTrack, and sizes and scales above 0. On false, `out`
// is left as it was.
bool bodyFromTemplate(const PhysicsTemplate& t, double drawnW, double drawnH, double xScale, double yScale,
                      plat::BodyDef& out) {
    if (!t.enabled || t.shapes.empty()) return false;
    // With scales 2 and 3, an asset's point (10, -5) becomes (20, -15) and a radius of 10 becomes
    // 20; in an object's own template both stay as written.
    const bool scaled = t.ofAsset && (xScale != 1 || yScale != 1);
    plat::BodyDef def;
    def.dynamic = t.dynamic;
    for (const ShapeRecord& s : t.shapes) {
        plat::FixtureDef f;
        switch (s.kind) {
            case ShapeRecord::Kind::Round:
                f.shape = plat::FixtureDef::Shape::Circle;
                // A circle has a single radius, so only the x scale counts and the y scale has no
                // effect on it.
                f.radius = scaled ? s.radius * xScale : s.radius;
                break;
            case ShapeRecord::Kind::Rectangle:
                f.shape = plat::FixtureDef::Shape::Box;
                // The drawn size is used as passed in, without the scales: multiplying here would
                // apply them a second time.
                f.boxWidth = drawnW;
                f.boxHeight = drawnH;
                break;
            case ShapeRecord::Kind::Polygon:
                f.shape = plat::FixtureDef::Shape::Polygon;
                for (auto [x, y] : s.points) f.points.emplace_back(scaled ? x * xScale : x, scaled ? y * yScale : y);
                break;
        }
        f.density = s.density;
        f.friction = s.friction;
        f.bounce = s.bounce;
        // Category 0: no filter at all, so the fixture keeps the default one.
        f.filtered = s.categoryBits > 0;
        // Without a category the mask and group are not copied, so a "groupIndex" beside
        // "categoryBits" 0 has no effect.
        if (f.filtered) {
            // These casts lose nothing, because shape() has limited the bits to 0xFFFF and the
            // group to -32768 to 32767.
            f.categoryBits = std::uint16_t(s.categoryBits);
            f.maskBits = std::uint16_t(s.maskBits);
            f.groupIndex = std::int16_t(s.groupIndex);
        }
        def.fixtures.push_back(std::move(f));
    }
    // Only the flags a template sets are applied; a false one leaves the
    // body as Box2D makes it (which allows sleeping).
    def.fixedRotation = t.fixedRotation;
    def.sleepingAllowed = true;
    def.sensor = t.sensor;
    def.bullet = t.bullet;
    out = std::move(def);
    return true;
}

}  // namespace levels
