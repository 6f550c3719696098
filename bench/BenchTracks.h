// Tracks for the benchmarks: the five real ones, and the same with their
// scenery many times over.
//
// "S× the scenery" is a real track whose unnamed objects of the road and
// objects layers (road pieces, obstacles, barriers, trees: everything that
// stands still) are there S times: the original, and S - 1 copies, each moved
// a whole canvas and more away, on a square grid beside the circuit. The copies
// are in the world (display objects with bodies, in their own layers) but
// never on the circuit, so the race itself, its contacts and its result stay
// as on the real track.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>
#include <nlohmann/json.hpp>

namespace bench {

inline std::string readText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The folder of the real tracks.
inline std::string realTracks() { return std::string(APEX_SOURCE_DIR) + "/levels"; }

// A folder with level1 … level5 at `scale` times their scenery (1: the real
// folder). Made once per process, removed at its end.
inline std::string tracksWithScenery(int scale) {
    if (scale <= 1) return realTracks();
    static std::map<int, std::string> made;
    auto it = made.find(scale);
    if (it != made.end()) return it->second;
    struct Remover {
        std::map<int, std::string>& dirs;
        ~Remover() {
            for (auto& [s, d] : dirs) std::filesystem::remove_all(d);
        }
    };
    static Remover remover{made};
    const std::string dir = "/tmp/apexloop-bench-tracks-" + std::to_string(::getpid()) + "-x" + std::to_string(scale);
    std::filesystem::create_directories(dir);
    const int side = static_cast<int>(std::ceil(std::sqrt(double(scale))));
    for (int n = 1; n <= 5; ++n) {
        const std::string name = "level" + std::to_string(n) + ".json";
        nlohmann::json t = nlohmann::json::parse(readText(realTracks() + "/" + name));
        const double w = t["canvas"]["width"].get<double>() + 4000;
        const double h = t["canvas"]["height"].get<double>() + 4000;
        int next = 0;  // names stay unique: img_ + a number past the real ones
        for (auto& l : t["layers"])
            for (auto& o : l["objects"]) {
                const std::string nm = o.value("name", "");
                if (nm.rfind("img_", 0) == 0) next = std::max(next, std::atoi(nm.c_str() + 4));
            }
        for (auto& l : t["layers"]) {
            if (l["name"] != "road" && l["name"] != "objects") continue;
            nlohmann::json scenery = nlohmann::json::array();
            for (auto& o : l["objects"])
                if (o.value("name", "").rfind("img_", 0) == 0) scenery.push_back(o);
            for (int k = 1; k < scale; ++k) {
                const double dx = (k % side) * w, dy = (k / side) * h;
                for (nlohmann::json o : scenery) {
                    o["name"] = "img_" + std::to_string(++next);
                    o["x"] = o["x"].get<double>() + dx;
                    o["y"] = o["y"].get<double>() + dy;
                    l["objects"].push_back(std::move(o));
                }
            }
        }
        std::ofstream(dir + "/" + name) << t.dump();
    }
    made[scale] = dir;
    return dir;
}

}  // namespace bench
