#include "levels/LevelLoader.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "levels/TrackDescription.h"

namespace levels {

namespace {

// The setting that points the loader at another folder of track files.
constexpr const char* kTracksFolderSetting = "tracksFolder";

// An object drawn larger than this (size times scale) is a damaged record.
constexpr double kMaxDrawnSize = 1e6;

bool readFile(const std::string& path, std::string& out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    if (f.bad()) return false;
    out = ss.str();
    return true;
}

// What a track's settings replace, kept so that a failed build can put it back.
struct WorldSettings {
    plat::Color background;
    double anchorX, anchorY;
    double gravityX, gravityY;
    int positionIterations, velocityIterations;
    bool debugDraw;

    static WorldSettings of(plat::Engine& e) {
        WorldSettings s;
        s.background = e.display().background;
        s.anchorX = e.display().defaultAnchorX;
        s.anchorY = e.display().defaultAnchorY;
        e.physics().gravity(s.gravityX, s.gravityY);
        s.positionIterations = e.physics().positionIterations();
        s.velocityIterations = e.physics().velocityIterations();
        s.debugDraw = e.physics().debugDraw();
        return s;
    }
    void apply(plat::Engine& e) const {
        e.display().background = background;
        e.display().defaultAnchorX = anchorX;
        e.display().defaultAnchorY = anchorY;
        e.physics().setGravity(gravityX, gravityY);
        e.physics().setIterations(positionIterations, velocityIterations);
        e.physics().setDebugDraw(debugDraw);
    }
};

// One object to be made, worked out before anything is made.
struct Plan {
    const ObjectRecord* record = nullptr;
    std::size_t layer = 0;
    std::string image;             // images: path for the texture cache
    double width = 0, height = 0;  // drawn size
    bool hasBody = false;
    plat::BodyDef body;
};

}  // namespace

// ---- LoadedTrack ----------------------------------------------------------------

LoadedTrack::~LoadedTrack() { removeAll(); }

void LoadedTrack::removeAll() {
    for (auto& entry : layers_) {
        for (TrackObject* o : entry->layer.objects) {
            if (!o->display) continue;
            o->display->owner = nullptr;
            o->display->ownerKind = nullptr;
            o->display->destroy();  // its body goes with it
        }
        entry->layer.objects.clear();
        entry->byName.clear();
    }
    layers_.clear();
    objects_.clear();
}

Layer* LoadedTrack::layer(TrackLayer which) {
    std::size_t i = layerIndex(which);
    return i < layers_.size() ? &layers_[i]->layer : nullptr;
}

Layer* LoadedTrack::layer(const std::string& name) {
    for (auto& entry : layers_)
        if (entry->layer.name == name) return &entry->layer;
    return nullptr;
}

TrackObject* LoadedTrack::findObject(const std::string& layerName, const std::string& objectName) {
    for (auto& entry : layers_) {
        if (entry->layer.name != layerName) continue;
        auto it = entry->byName.find(objectName);
        return it == entry->byName.end() ? nullptr : it->second;
    }
    return nullptr;
}

// ---- LevelLoader ----------------------------------------------------------------

LevelLoader::LevelLoader(plat::Engine& engine, std::string levelsDir, std::string imagesDir)
    : engine_(engine), levelsDir_(std::move(levelsDir)), imagesDir_(std::move(imagesDir)) {}

void LevelLoader::setTracksFolder(plat::Settings& settings, std::string dir) {
    settings.set(kTracksFolderSetting, std::move(dir));
}

std::string LevelLoader::trackPath(const std::string& name) const {
    std::string dir = levelsDir_;
    if (dir.empty()) {
        if (auto folder = engine_.settings().text(kTracksFolderSetting)) dir = *folder;
    }
    if (dir.empty()) dir = engine_.options().assetRoot + "/levels";
    return dir + "/" + name + ".json";
}

std::unique_ptr<LoadedTrack> LevelLoader::loadTrack(const std::string& name, std::string& error, plat::Group* parent) {
    const std::string path = trackPath(name);
    auto failed = [&](const std::string& what) {
        std::string line = "level file " + path + ": " + what;
        engine_.log(line);
        error = line;
        return std::unique_ptr<LoadedTrack>();
    };

    std::string content;
    if (!readFile(path, content)) return failed("cannot be read");
    TrackDescription desc;
    std::string why;
    if (!parseTrack(content, desc, why)) return failed(why);

    // Work out every object and body first, so that a bad one stops the load
    // before anything exists.
    std::vector<Plan> plans;
    for (std::size_t li = 0; li < desc.layers.size(); ++li) {
        for (const ObjectRecord& r : desc.layers[li].objects) {
            Plan p;
            p.record = &r;
            p.layer = li;
            const PhysicsTemplate* t = r.physics ? &*r.physics : nullptr;
            if (r.kind == ObjectRecord::Kind::Image) {
                auto it = desc.assets.find(r.asset);
                if (it == desc.assets.end()) continue;  // not in the catalogue: skipped, no gap
                const AssetRecord& a = it->second;
                p.image = imagesDir_.empty() ? a.file : imagesDir_ + "/" + a.file;
                p.width = a.width * r.xScale;
                p.height = a.height * r.yScale;
                if (!t) t = &a.physics;
            } else {
                p.width = r.width * r.xScale;
                p.height = r.height * r.yScale;
            }
            if (p.width > kMaxDrawnSize || p.height > kMaxDrawnSize)
                return failed(r.place + ": drawn at " + std::to_string(std::lround(p.width)) + " x " +
                              std::to_string(std::lround(p.height)) + ", larger than " +
                              std::to_string(std::lround(kMaxDrawnSize)));
            if (t && bodyFromTemplate(*t, p.width, p.height, r.xScale, r.yScale, p.body)) {
                p.hasBody = true;
                std::string whose = r.physics ? "" : " of asset \"" + r.asset + "\"";
                for (std::size_t k = 0; k < p.body.fixtures.size(); ++k)
                    if (!plat::Physics::checkFixture(p.body.fixtures[k], why))
                        return failed(r.place + ": shape " + std::to_string(k + 1) + whose + " at this size: " + why);
                if (!plat::Physics::checkBody(p.body, why))
                    return failed(r.place + ": body" + whose + " at this size: " + why);
            }
            plans.push_back(std::move(p));
        }
    }

    plat::Display& display = engine_.display();
    plat::Physics& physics = engine_.physics();
    const WorldSettings before = WorldSettings::of(engine_);
    display.background = {desc.backgroundGrey, desc.backgroundGrey, desc.backgroundGrey, 1};
    display.defaultAnchorX = display.defaultAnchorY = 0.5;
    physics.setGravity(desc.gravityX, desc.gravityY);
    physics.setIterations(desc.positionIterations, desc.velocityIterations);
    physics.setDebugDraw(false);

    std::unique_ptr<LoadedTrack> track(new LoadedTrack);
    track->name_ = desc.name;
    track->canvasW_ = desc.canvasWidth;
    track->canvasH_ = desc.canvasHeight;
    for (const LayerRecord& l : desc.layers) {
        auto entry = std::make_unique<LoadedTrack::LayerEntry>();
        entry->layer.name = l.name;
        track->layers_.push_back(std::move(entry));
    }

    for (const Plan& p : plans) {
        const ObjectRecord& r = *p.record;
        plat::Obj obj;
        if (r.kind == ObjectRecord::Kind::Image) {
            // An image that cannot be loaded skips the object, quietly.
            if (!display.textures().get(p.image, why)) continue;
            obj = display.makeImage(p.image, r.x, r.y, parent, p.width, p.height);
            if (!obj) continue;
        } else {
            obj = display.makeRect(r.x, r.y, p.width, p.height, parent);
            obj->strokeWidth = r.strokeWidth;
            obj->stroke = r.strokeColor;
            obj->fill = r.fillColor;
        }
        obj->name = r.name;
        obj->anchorX = obj->anchorY = 0.5;
        obj->alpha = 1;
        obj->setRotation(r.rotation);  // before the body, which starts out turned

        auto& entry = *track->layers_[p.layer];
        auto t = std::make_unique<TrackObject>();
        t->name = r.name;
        t->layerName = entry.layer.name;
        t->display = obj;
        t->physics_ = &physics;
        t->claim();
        entry.layer.objects.push_back(t.get());
        entry.byName.emplace(r.name, t.get());  // keeps the first of a name
        track->objects_.push_back(std::move(t));

        if (p.hasBody && !physics.addBody(*obj, p.body, why)) {
            track->removeAll();
            before.apply(engine_);
            return failed(r.place + ": " + why);
        }
    }
    return track;
}

void LevelLoader::removeTrack(std::unique_ptr<LoadedTrack>& track) {
    if (!track) return;
    track->removeAll();
    track.reset();
}

}  // namespace levels
