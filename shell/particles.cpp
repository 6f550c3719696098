/*
 * Measures the visible area from the display's content size and screen origin, and writes the
 * result as JSON.
 */
#include "shell/particles.h"

#include "platform/Display.h"

namespace apex {

ScreenMetrics ScreenMetrics::compute(const plat::Display& d) {
    ScreenMetrics m;
    m.centerX = d.contentCenterX();
    m.centerY = d.contentCenterY();
    m.screenLeft = d.screenOriginX();
    m.screenTop = d.screenOriginY();
    // The origin is zero or negative, so subtracting it twice adds both bands: height 720 with
    // origin -60 gives 840, and a bottom edge at 780.
    m.screenWidth = d.contentWidth() - 2 * m.screenLeft;
    m.screenHeight = d.contentHeight() - 2 * m.screenTop;
    m.screenRight = m.screenLeft + m.screenWidth;
    m.screenBottom = m.screenTop + m.screenHeight;
    m.computed = true;
    return m;
}

nlohmann::json ScreenMetrics::toJson() const {
    return {{"centerX", centerX},         {"centerY", centerY},          {"screenLeft", screenLeft},
            {"screenTop", screenTop},     {"screenWidth", screenWidth},  {"screenHeight", screenHeight},
            {"screenRight", screenRight}, {"screenBottom", screenBottom}};
}

}  // namespace apex
