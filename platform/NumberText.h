// Doubles to and from text exactly as std::to_chars and std::from_chars make
// and read them, also where the C++ library has only their integer forms (the
// browser build's). The desktop build calls the standard functions; the
// portable forms are built everywhere so that the desktop tests can hold them
// to the standard ones.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// std::to_chars(value, std::chars_format::fixed): the shortest fixed form
// that reads back as the same double ("0.1", "5000", "-0", "inf", "nan").
std::string shortestFixed(double value);
// std::from_chars(text, value, general or hex) over the whole text (no
// leading space or '+'; hex without "0x"); false when it stops early or the
// value is out of range.
bool parseDouble(std::string_view text, double& value, bool hex = false);

namespace portable {
// The same results from the C library's correctly rounded printf and strtod.
std::string shortestFixed(double value);
bool parseDouble(std::string_view text, double& value, bool hex = false);
}  // namespace portable

}  // namespace plat
