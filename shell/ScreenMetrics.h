// Screen metrics: the visible area in content units, letterbox bands included.
// Computed once, when the first screen loads; never recomputed.
#pragma once

#include <nlohmann/json.hpp>

namespace plat {
class Display;
}

namespace apex {

struct ScreenMetrics {
    double centerX = 0, centerY = 0;
    double screenLeft = 0, screenTop = 0;  // 0 or negative with bands
    double screenWidth = 0, screenHeight = 0;
    double screenRight = 0, screenBottom = 0;
    bool computed = false;

    static ScreenMetrics compute(const plat::Display& display);
    nlohmann::json toJson() const;
};

}  // namespace apex
