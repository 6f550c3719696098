/*
 * Measures the upright rectangle that a track's art covers and closes it in with solid boxes.
 * artArea folds the pieces of two layers into one rectangle, and makeBoundary builds a wall along
 * each side of such a rectangle. Both use display coordinates as they stand at the call, so the
 * track must not shift between measuring and building.
 */
#include "race/Boundary.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace apex::race {

namespace {

// Thick enough that no car gets through in one frame at any speed, nor is
// pushed through by the other car.
constexpr double kWallThickness = 500;
// The cars' categories (1 the player, 2 the opponent), as the track's own walls.
constexpr std::uint16_t kWallCategory = 8, kWallMask = 3;

}  // namespace

std::optional<ArtArea> artArea(levels::LoadedTrack& track) {
    std::optional<ArtArea> area;
    for (levels::TrackLayer n : {levels::TrackLayer::Road, levels::TrackLayer::Objects}) {
        levels::Layer* layer = track.layer(n);
        if (!layer) continue;
        for (levels::TrackObject* o : layer->objects) {
            const plat::DisplayObject& d = *o->display;
            const double w = d.width * d.xScale / 2, h = d.height * d.yScale / 2;
            const double r = d.rotation() * std::numbers::pi / 180;
            // Half the width and height of the upright box round the turned piece: 200 by 100 at
            // 90 degrees has w = 100 and h = 50, giving ex = 50 and ey = 100.
            const double ex = std::fabs(w * std::cos(r)) + std::fabs(h * std::sin(r));
            const double ey = std::fabs(w * std::sin(r)) + std::fabs(h * std::cos(r));
            ArtArea a{d.x() - ex, d.y() - ey, d.x() + ex, d.y() + ey};
            // The first piece becomes the area itself; growing from a zero rectangle would pull
            // the origin in.
            if (!area) {
                area = a;
                continue;
            }
            area->left = std::min(area->left, a.left);
            area->top = std::min(area->top, a.top);
            area->right = std::max(area->right, a.right);
            area->bottom = std::max(area->bottom, a.bottom);
        }
    }
    return area;
}

std::vector<plat::Obj> makeBoundary(plat::Engine& engine, const ArtArea& a) {
    const double t = kWallThickness;
    const double w = a.right - a.left, h = a.bottom - a.top;
    const double cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
    // Centres lie half a thickness outside, so the inner faces meet the area's edges: with a.top =
    // 0 the upper wall spans y from -500 to 0.
    struct Wall {
        double x, y, w, h;
    } walls[] = {
        {cx, a.top - t / 2, w + 2 * t, t},     // above
        {cx, a.bottom + t / 2, w + 2 * t, t},  // below
        {a.left - t / 2, cy, t, h + 2 * t},    // left
        {a.right + t / 2, cy, t, h + 2 * t},   // right
    };
    std::vector<plat::Obj> out;
    for (const Wall& wall : walls) {
        plat::Obj o = engine.display().makeRect(wall.x, wall.y, wall.w, wall.h);
        o->alpha = 0;
        plat::FixtureDef f;
        f.shape = plat::FixtureDef::Shape::Box;
        f.boxWidth = wall.w;
        f.boxHeight = wall.h;
        f.filtered = true;
        f.categoryBits = kWallCategory;
        f.maskBits = kWallMask;
        plat::BodyDef def;
        def.fixtures.push_back(f);
        std::string error;
        // A failed body is only logged; its rectangle is still returned, but stops nothing.
        if (!engine.physics().addBody(*o, def, error)) engine.log("race: the track's edge has no body: " + error);
        out.push_back(std::move(o));
    }
    return out;
}

}  // namespace apex::race
