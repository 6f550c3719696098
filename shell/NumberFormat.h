// Numbers in on-screen texts: the shortest decimal form that reads back as the
// same number (5000, 45.3, 12), never in exponent form.
#pragma once

#include <string>

namespace apex {

std::string formatNumber(double value);
// The same text, put at the end of `out` (the read-outs build theirs ten
// times a second, without a string for the number alone).
void appendNumber(std::string& out, double value);
// formatNumber(tenths / 10) put at the end of `out`, for a whole number of
// tenths (a time cut down to tenths of a second).
void appendTenths(std::string& out, double tenths);

}  // namespace apex
