// The track reader and the level loader on one engine with its Box2D world:
// whatever the file, the load either fails with its console line or builds a
// track that steps and goes away again, leaving as many display objects and
// bodies as there were before.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "levels/LevelLoader.h"

namespace {

plat::Engine& engine() {
    static plat::Engine* e = new plat::Engine(fuzz::quietEngine(fuzz::scratch() + "/data"));
    return *e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string dir = fuzz::scratch() + "/tracks";
    static const bool made = (fuzz::emptyFolder(dir), true);
    (void)made;
    const std::string text(reinterpret_cast<const char*>(data), size);

    plat::Engine& e = engine();
    fuzz::write(dir + "/fuzz.json", text);
    levels::LevelLoader loader(e, dir, std::string(APEX_SOURCE_DIR) + "/Images");
    const long objects = e.display().liveObjects();
    const std::size_t bodies = e.physics().bodyCount();
    std::string error;
    auto track = loader.loadTrack("fuzz", error);
    if (track) {
        for (int i = 0; i < 3; ++i) e.runFrame(e.now() + 1000.0 / 60.0);
        loader.removeTrack(track);
    } else {
        FUZZ_CHECK(!error.empty(), "a failed load says why");
    }
    e.runFrame(e.now() + 1000.0 / 60.0);
    FUZZ_CHECK(e.display().liveObjects() == objects, "every display object of the track is gone");
    FUZZ_CHECK(e.physics().bodyCount() == bodies, "every body of the track is gone");
    e.dump();  // the console lines since the last input
    return 0;
}
