// The level loader: builds a track description ("level1" … "level5", one
// JSON file each in the levels folder) into display objects and bodies, gives
// the race its layers and named objects, and takes it all away again.
//
//   levels::LevelLoader loader(engine);
//   std::string error;
//   auto track = loader.loadTrack("level1", error); // null: `error` and one console line say why
//   auto* finish = track->findObject(TrackLayer::Objects, "finish");
//   for (auto* o : track->layer(TrackLayer::Road)->objects) o->tag = ObjectTag::Road;
//   loader.removeTrack(track);                       // every image and body gone
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "levels/TrackLayers.h"
#include "levels/TrackObject.h"
#include "platform/Engine.h"

namespace levels {

// One of the six layers: its name and its objects in record order, without
// gaps (objects that could not be made are simply absent).
struct Layer {
    std::string name;
    std::vector<TrackObject*> objects;
};

class LoadedTrack {
public:
    ~LoadedTrack();  // removes whatever is still on the display
    LoadedTrack(const LoadedTrack&) = delete;
    LoadedTrack& operator=(const LoadedTrack&) = delete;

    const std::string& name() const { return name_; }
    double canvasWidth() const { return canvasW_; }
    double canvasHeight() const { return canvasH_; }

    // A layer of the fixed order, or by name (null for no such name).
    Layer* layer(TrackLayer which);
    Layer* layer(const std::string& name);
    std::size_t layerCount() const { return layers_.size(); }

    // The first object of the layer with that name, or null. An index per
    // layer, built at load time from the names as loaded.
    TrackObject* findObject(const std::string& layerName, const std::string& objectName);
    TrackObject* findObject(TrackLayer layer, const std::string& objectName) {
        return findObject(layerName(layer), objectName);
    }

    std::size_t objectCount() const { return objects_.size(); }

private:
    friend class LevelLoader;
    LoadedTrack() = default;
    void removeAll();

    struct LayerEntry {
        Layer layer;
        std::unordered_map<std::string, TrackObject*> byName;  // first of each name
    };
    std::string name_;
    double canvasW_ = 0, canvasH_ = 0;
    std::vector<std::unique_ptr<LayerEntry>> layers_;
    std::vector<std::unique_ptr<TrackObject>> objects_;  // in creation order
};

class LevelLoader {
public:
    // `levelsDir` holds "<name>.json"; empty: the folder set for this engine
    // with setTracksFolder, else "levels" under the asset root. Track images
    // are read from `imagesDir` (relative to the asset root unless absolute).
    explicit LevelLoader(plat::Engine& engine, std::string levelsDir = "", std::string imagesDir = "Images");

    // Builds the track: settings applied (background grey, centre anchor,
    // gravity, iterations, no debug drawing), every object drawn above what
    // was there, in record order, with its body. Null when the file is
    // missing or damaged: one console line names the file, the place in it
    // and what is wrong (`error` holds the same line), and nothing of the
    // track is left behind. New objects go into `parent` (the display's root
    // when null).
    std::unique_ptr<LoadedTrack> loadTrack(const std::string& name, std::string& error, plat::Group* parent = nullptr);

    // Every image and body of the track goes; `track` becomes null.
    void removeTrack(std::unique_ptr<LoadedTrack>& track);

    // Where a track of that name is read from.
    std::string trackPath(const std::string& name) const;

    // Points loaders of the engine with these settings (made without a folder
    // of their own) at another levels folder; a folder that no longer exists
    // is forgotten.
    static void setTracksFolder(plat::Settings& settings, std::string dir);

private:
    plat::Engine& engine_;
    std::string levelsDir_, imagesDir_;
};

}  // namespace levels
