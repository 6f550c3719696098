/*
 * Turns a track file into display objects and physics bodies, in two passes. loadTrack first
 * parses the file and works out a Plan for each object, with its drawn size and checked body,
 * while the world is still as it was. Only then does it replace the world's settings and make the
 * objects, layer by layer in the order of the file. If a body is refused in this second pass, the
 * objects made so far go away and the saved settings come back. The finished LoadedTrack owns its
 * objects until removeAll; taking a finished track away leaves its settings in place.
 */
#include "levels/LevelLoader.h"

#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "levels/TrackDescription.h"

namespace levels {

namespace {

// The setting that points the loader at another folder of track files.
constexpr const char* kTracksFolderSetting = "tracksFolder";

// An object drawn larger than this (size times scale) is a damaged record.
constexpr double kMaxDrawnSize = 1e6;

// Sets out only on success. An empty file counts as read, with empty content, and is left for the
// parser to judge; a folder is turned down before it is opened.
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

    // Has to run before loadTrack writes the first setting. The fields have no initial values, so
    // a setting added to the struct must be filled here and put back in apply.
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

// One object to be made, worked out before anything is made. Objects of one
// asset share its image path, and at one size its body, checked once.
struct Plan {
    // This pointer, like image and body below, leads into a local of loadTrack, so a plan must not
    // outlive that call.
    const ObjectRecord* record = nullptr;
    std::size_t layer = 0;
    const std::string* image = nullptr;   // images: path for the texture cache
    double width = 0, height = 0;         // drawn size
    const plat::BodyDef* body = nullptr;  // null: none
};

}  // namespace

// ---- LoadedTrack ----------------------------------------------------------------

LoadedTrack::~LoadedTrack() { removeAll(); }

// A second call finds empty lists and does nothing. That happens whenever removeTrack or a failed
// build calls it before the destructor does.
void LoadedTrack::removeAll() {
    // Last made first: each object then stands at the top of its group and
    // its fixtures at the head of the shared body's list, where taking them
    // away finds them at once (first made first, every removal would walk
    // past all the others).
    for (auto entry = layers_.rbegin(); entry != layers_.rend(); ++entry) {
        auto& objects = (*entry)->layer.objects;
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            TrackObject* o = *it;
            if (!o->display) continue;
            // Cut the link before destroying, so that nothing running during destroy() can reach
            // the track object through its display object.
            o->display->owner = nullptr;
            o->display->ownerKind = nullptr;
            o->display->destroy();  // its body goes with it
        }
        objects.clear();
        (*entry)->byName.clear();
    }
    // Layers go first: they hold bare pointers to the objects that objects_ owns.
    layers_.clear();
    objects_.clear();
}

// Relies on layers_ being in the order of the description. After removeAll there are no layers, so
// the answer is null.
Layer* LoadedTrack::layer(TrackLayer which) {
    std::size_t i = layerIndex(which);
    return i < layers_.size() ? &layers_[i]->layer : nullptr;
}

Layer* LoadedTrack::layer(const std::string& name) {
    for (auto& entry : layers_)
        if (entry->layer.name == name) return &entry->layer;
    return nullptr;
}

// Looks in the first layer of that name only, and gives null if the object is not there. Where
// objects share a name, the first one made is found. The pointer is good until removeAll.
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

// The folder given to the constructor wins, then the setting, then the assets' own folder. With
// neither of the first two, "fuzz" becomes assetRoot + "/levels/fuzz.json". An empty setting
// counts as none.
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
    // Logs the line and hands the same text to the caller, so each failure is told in one form. On
    // success error is left as it was.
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
    // Plans point at the strings in here; a map's entries stay put while others are added.
    std::map<const AssetRecord*, std::string> imagePaths;
    using BodyKey = std::tuple<const PhysicsTemplate*, double, double, double, double>;
    std::map<BodyKey, const plat::BodyDef*> bodies;
    // A deque, because adding at its end moves no element. In a vector, growth would leave the
    // pointers in bodies and in the plans dangling.
    std::deque<plat::BodyDef> bodyStore;
    for (std::size_t li = 0; li < desc.layers.size(); ++li) {
        for (const ObjectRecord& r : desc.layers[li].objects) {
            Plan p;
            p.record = &r;
            p.layer = li;
            // The object's own template comes before the asset's, which is used below only when
            // this is null.
            const PhysicsTemplate* t = r.physics ? &*r.physics : nullptr;
            if (r.kind == ObjectRecord::Kind::Image) {
                auto it = desc.assets.find(r.asset);
                if (it == desc.assets.end()) continue;  // not in the catalogue: skipped, no gap
                const AssetRecord& a = it->second;
                auto file = imagePaths.find(&a);
                if (file == imagePaths.end())
                    file = imagePaths.emplace(&a, imagesDir_.empty() ? a.file : imagesDir_ + "/" + a.file).first;
                p.image = &file->second;
                p.width = a.width * r.xScale;
                p.height = a.height * r.yScale;
                if (!t) t = &a.physics;
            } else {
                p.width = r.width * r.xScale;
                p.height = r.height * r.yScale;
            }
            // The limit holds for each side by itself: a width of 2048 at scale 500 gives
            // 1,024,000 and fails, while exactly 1,000,000 passes.
            if (p.width > kMaxDrawnSize || p.height > kMaxDrawnSize)
                return failed(r.place + ": drawn at " + std::to_string(std::lround(p.width)) + " x " +
                              std::to_string(std::lround(p.height)) + ", larger than " +
                              std::to_string(std::lround(kMaxDrawnSize)));
            if (t) {
                // Objects of one asset at one size share one body, checked once.
                const BodyKey key{t, p.width, p.height, r.xScale, r.yScale};
                auto known = bodies.find(key);
                if (known == bodies.end()) {
                    plat::BodyDef def;
                    const plat::BodyDef* made = nullptr;
                    // A template that gives no body is no failure: made stays null, is remembered
                    // as such, and the object is built without one.
                    if (bodyFromTemplate(*t, p.width, p.height, r.xScale, r.yScale, def)) {
                        std::string whose = r.physics ? "" : " of asset \"" + r.asset + "\"";
                        for (std::size_t k = 0; k < def.fixtures.size(); ++k)
                            if (!plat::Physics::checkFixture(def.fixtures[k], why))
                                return failed(r.place + ": shape " + std::to_string(k + 1) + whose +
                                              " at this size: " + why);
                        if (!plat::Physics::checkBody(def, why))
                            return failed(r.place + ": body" + whose + " at this size: " + why);
                        made = &bodyStore.emplace_back(std::move(def));
                    }
                    // Reached only when every check has passed or there is no body, which is why
                    // addBody can be told later that the fixtures are checked.
                    known = bodies.emplace(key, made).first;
                }
                p.body = known->second;
            }
            plans.push_back(p);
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
    // Layers without objects are made too, so that a plan's layer number fits both lists.
    for (const LayerRecord& l : desc.layers) {
        auto entry = std::make_unique<LoadedTrack::LayerEntry>();
        entry->layer.name = l.name;
        track->layers_.push_back(std::move(entry));
    }

    // Comparing addresses is enough, since each asset has one path string. A failed lookup is kept
    // as null and not tried again.
    std::map<const std::string*, std::shared_ptr<plat::Texture>> pictures;  // looked up once a path
    for (const Plan& p : plans) {
        const ObjectRecord& r = *p.record;
        plat::Obj obj;
        if (r.kind == ObjectRecord::Kind::Image) {
            auto picture = pictures.find(p.image);
            if (picture == pictures.end())
                picture = pictures.emplace(p.image, display.textures().get(*p.image, why)).first;
            // An image that cannot be loaded skips the object, quietly.
            if (!picture->second) continue;
            obj = display.makeImage(picture->second, r.x, r.y, parent);
            if (p.width > 0) obj->width = p.width;
            if (p.height > 0) obj->height = p.height;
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
        // Stored before the body is added, so that removeAll also takes this object away if
        // addBody refuses. Moving the owner leaves the layer's bare pointers valid.
        track->objects_.push_back(std::move(t));

        if (p.body && !physics.addBody(*obj, *p.body, why, plat::Physics::FixturesChecked::Yes)) {
            track->removeAll();
            before.apply(engine_);
            return failed(r.place + ": " + why);
        }
    }
    return track;
}

// The caller's pointer is null afterwards, so a second call does nothing.
void LevelLoader::removeTrack(std::unique_ptr<LoadedTrack>& track) {
    if (!track) return;
    track->removeAll();
    track.reset();
}

}  // namespace levels
