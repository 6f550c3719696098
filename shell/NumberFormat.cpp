#include "shell/NumberFormat.h"

#include <cmath>

#include "platform/NumberText.h"

namespace apex {

std::string formatNumber(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0) return "0";  // also -0
    return plat::shortestFixed(value);
}

}  // namespace apex
