#include "platform/NumberText.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#ifndef __EMSCRIPTEN__
#include <charconv>
#endif

namespace plat {

namespace portable {

namespace {

// Digits d1 d2 ... dn of d1.d2...dn × 10^exponent, no trailing zeros.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// The exact value of a positive finite double: no double has more than 767
// significant digits, and the C library prints every one of them exactly.
Decimal exactDecimal(double positive) {
    char buf[800];
    std::snprintf(buf, sizeof buf, "%.770e", positive);
    Decimal d;
    const char* p = buf;
    d.digits.push_back(*p++);
    if (*p == '.') ++p;
    while (*p >= '0' && *p <= '9') d.digits.push_back(*p++);
    if (*p == 'e') d.exponent = std::atoi(p + 1);
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

bool readsBackAs(const Decimal& d, double positive) {
    std::string text = d.digits.substr(0, 1) + "." + d.digits.substr(1) + "e" + std::to_string(d.exponent);
    return std::strtod(text.c_str(), nullptr) == positive;
}

// The next decimal of as many digits up from `d` (999 becomes 1 × 10^3).
Decimal nextUp(Decimal d) {
    int i = static_cast<int>(d.digits.size()) - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i < 0) {
        d.digits = "1";
        ++d.exponent;
    } else {
        ++d.digits[i];
    }
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Of the fewest digits that read back as the double, the decimal nearest to
// it: the two neighbours of each length are the only candidates, and a tie
// goes to the even last digit.
Decimal shortestDecimal(double positive) {
    Decimal exact = exactDecimal(positive);
    for (std::size_t n = 1; n < exact.digits.size(); ++n) {
        Decimal down{exact.digits.substr(0, n), exact.exponent};
        Decimal up = nextUp(down);
        bool downOk = readsBackAs(down, positive), upOk = readsBackAs(up, positive);
        if (downOk && upOk) {
            char next = exact.digits[n];
            bool half = next == '5' && exact.digits.size() == n + 1;
            bool takeUp = next > '5' || (next == '5' && !half) || (half && (down.digits[n - 1] - '0') % 2 == 1);
            return takeUp ? up : down;
        }
        if (downOk) return down;
        if (upOk) return up;
    }
    return exact;
}

std::string fixedForm(const Decimal& d) {
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent < 0) return "0." + std::string(-d.exponent - 1, '0') + d.digits;
    if (d.exponent >= n - 1) return d.digits + std::string(d.exponent - (n - 1), '0');
    return d.digits.substr(0, d.exponent + 1) + "." + d.digits.substr(d.exponent + 1);
}

bool startsWithNoCase(std::string_view s, std::string_view word) {
    if (s.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != word[i]) return false;
    return true;
}

}  // namespace

std::string shortestFixed(double value) {
    std::string sign = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) return sign + "nan";
    if (std::isinf(value)) return sign + "inf";
    if (value == 0) return sign + "0";
    Decimal shortest = shortestDecimal(std::fabs(value));
    // A whole number: every fixed form without a fraction is as long (or,
    // past a power of ten, longer), so the nearest of them, the exact value,
    // is the one.
    if (shortest.exponent >= static_cast<int>(shortest.digits.size()) - 1)
        return sign + fixedForm(exactDecimal(std::fabs(value)));
    return sign + fixedForm(shortest);
}

bool parseDouble(std::string_view s, double& value, bool hex) {
    std::size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) ++i;
    std::string_view rest = s.substr(i);
    if (rest.size() == 3 || rest.size() == 8) {
        if (startsWithNoCase(rest, rest.size() == 3 ? "inf" : "infinity")) {
            value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
            return true;
        }
    }
    if (startsWithNoCase(rest, "nan")) {
        std::string_view tail = rest.substr(3);
        bool ok = tail.empty();
        if (!ok && tail.front() == '(' && tail.back() == ')') {
            ok = true;
            for (char c : tail.substr(1, tail.size() - 2))
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') ok = false;
        }
        if (!ok) return false;
        value = negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    // digits [. digits] [e [sign] digits], with a digit somewhere before the
    // exponent; in hexadecimal, hex digits and a 'p' exponent (in decimal)
    std::size_t mantissaDigits = 0;
    bool nonZero = false;
    auto isDigit = [hex](char c) {
        return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                   : std::isdigit(static_cast<unsigned char>(c)) != 0;
    };
    auto digitsHere = [&] {
        while (i < s.size() && isDigit(s[i])) {
            nonZero = nonZero || s[i] != '0';
            ++mantissaDigits;
            ++i;
        }
    };
    digitsHere();
    if (i < s.size() && s[i] == '.') {
        ++i;
        digitsHere();
    }
    if (mantissaDigits == 0) return false;
    const char mark = hex ? 'p' : 'e';
    bool plusMinus = false;  // "p+-2": the desktop's library takes it for "p-2" in hexadecimal
    if (i < s.size() && std::tolower(static_cast<unsigned char>(s[i])) == mark) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (hex && s[j - 1] == '+' && j < s.size() && s[j] == '-') {
            plusMinus = true;
            ++j;
        }
        if (j >= s.size() || !std::isdigit(static_cast<unsigned char>(s[j]))) return false;  // stops before the 'e'
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        i = j;
    }
    if (i != s.size()) return false;
    std::string text(s);
    if (plusMinus) text.erase(text.find("+-"), 1);
    if (hex) text.insert(negative ? 1 : 0, "0x");
    double v = std::strtod(text.c_str(), nullptr);
    // Out of range either way: larger than the largest double, or a value
    // that is not zero but smaller than the smallest.
    if (std::isinf(v) || (v == 0 && nonZero)) return false;
    value = v;
    return true;
}

}  // namespace portable

#ifdef __EMSCRIPTEN__

std::string shortestFixed(double value) { return portable::shortestFixed(value); }
bool parseDouble(std::string_view text, double& value, bool hex) { return portable::parseDouble(text, value, hex); }

#else

std::string shortestFixed(double value) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

bool parseDouble(std::string_view text, double& value, bool hex) {
    double v;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v,
                             hex ? std::chars_format::hex : std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty()) return false;
    value = v;
    return true;
}

#endif

}  // namespace plat
