// A track description as read from its file, fully checked: settings, the
// asset catalogue with physics templates, and six layers of object records.
// Nothing here touches the display or the physics world.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "levels/TrackLayers.h"
#include "platform/Display.h"
#include "platform/Physics.h"

namespace levels {

struct ShapeRecord {
    enum class Kind { Polygon, Rectangle, Round };
    Kind kind = Kind::Polygon;
    std::vector<std::pair<double, double>> points;  // Polygon: relative to the image centre
    double radius = 0;                              // Round
    double density = 1, friction = 0, bounce = 0;
    int categoryBits = 0;  // 0: no filter, the default one
    int maskBits = 0;
    int groupIndex = 0;
    std::string place;  // where it stands in the file, for messages
};

struct PhysicsTemplate {
    bool enabled = false;
    bool dynamic = false;
    bool sensor = false, fixedRotation = false, sleepingAllowed = true, bullet = false;
    bool ofAsset = true;  // an asset's own template is scaled with a scaled object
    std::vector<ShapeRecord> shapes;
};

struct AssetRecord {
    std::string file;
    double width = 0, height = 0;  // natural size
    PhysicsTemplate physics;
};

struct ObjectRecord {
    enum class Kind { Image, Rect };
    std::string name;
    Kind kind = Kind::Image;
    std::string asset;  // images
    double x = 0, y = 0, xScale = 1, yScale = 1, rotation = 0;
    double width = 0, height = 0;  // rectangles
    double strokeWidth = 1;
    plat::Color strokeColor{1, 1, 1, 0}, fillColor{1, 1, 1, 1};
    std::optional<PhysicsTemplate> physics;  // its own, replacing the asset's
    std::string place;
};

struct LayerRecord {
    std::string name;
    std::vector<ObjectRecord> objects;
};

struct TrackDescription {
    std::string name;
    double backgroundGrey = 0;
    double gravityX = 0, gravityY = 0;
    int positionIterations = 8, velocityIterations = 3;
    double canvasWidth = 0, canvasHeight = 0;
    std::map<std::string, AssetRecord> assets;
    std::vector<LayerRecord> layers;  // always six, named as kLayerNames
};

// Reads a description from the text of its file. False when the text is not
// valid JSON, lacks a required field, holds a field of the wrong type or an
// outline Box2D cannot take; `error` then names the place (a path such as
// `layers[2].objects[14].x`, or a line and column) and what is wrong.
bool parseTrack(const std::string& text, TrackDescription& out, std::string& error);

// The body an object gets from a template, drawn at drawnW × drawnH with the
// object's scales: false for a disabled template or one without shapes.
// "Rectangle" is a box of the drawn size; a template of the asset scales
// "Round" radii by the x scale and "Polygon" points per axis when the object
// is scaled; an object's own template is never scaled.
bool bodyFromTemplate(const PhysicsTemplate& t, double drawnW, double drawnH, double xScale, double yScale,
                      plat::BodyDef& out);

}  // namespace levels
