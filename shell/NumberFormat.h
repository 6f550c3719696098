// Numbers in on-screen texts: the shortest decimal form that reads back as the
// same number (5000, 45.3, 12), never in exponent form.
#pragma once

#include <string>

namespace apex {

std::string formatNumber(double value);

}  // namespace apex
