#include "shell/NumberFormat.h"

#include <charconv>
#include <cmath>

#include "platform/NumberText.h"

namespace apex {

namespace {

// Below this every whole number is a double of its own, so its shortest
// form is its digits.
constexpr double kWholeDigitsBelow = 1e15;

bool smallWholeNumber(double value) { return std::fabs(value) < kWholeDigitsBelow && value == std::trunc(value); }

void appendWhole(std::string& out, long long value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

}  // namespace

void appendNumber(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "nan";
    } else if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
    } else if (smallWholeNumber(value)) {
        appendWhole(out, static_cast<long long>(value));  // also -0, as "0"
    } else {
        out += plat::shortestFixed(value);
    }
}

std::string formatNumber(double value) {
    std::string text;
    appendNumber(text, value);
    return text;
}

// n tenths, n whole and short of the bound, read back from the decimal n / 10
// alone: one digit after the point, none when it is 0.
void appendTenths(std::string& out, double tenths) {
    if (!(tenths >= 0 && smallWholeNumber(tenths))) {
        appendNumber(out, tenths / 10);
        return;
    }
    const auto n = static_cast<long long>(tenths);
    appendWhole(out, n / 10);
    if (n % 10 != 0) {
        out += '.';
        out += static_cast<char>('0' + n % 10);
    }
}

}  // namespace apex
