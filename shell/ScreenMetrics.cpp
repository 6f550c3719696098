/*
 * Works out the edges and size of the visible area from the display and writes them as JSON.
 */
#include "shell/ScreenMetrics.h"

#include "platform/Display.h"

namespace apex {

ScreenMetrics ScreenMetrics::compute(const plat::Display& d) {
    ScreenMetrics m;
    m.centerX = d.centerX();
    m.centerY = d.centerY();
    m.screenLeft = d.originX();
    m.screenTop = d.originY();
    // A band on each side widens the area: origin -100 and width 1280 give 1280 + 200 = 1480, with
    // the right edge at 1380.
    m.screenWidth = d.width() - 2 * m.screenLeft;
    m.screenHeight = d.height() - 2 * m.screenTop;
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
