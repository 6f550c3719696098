// Numbers read from text, the engine's one way: std::from_chars over the whole
// text, in the C locale whatever the machine's, nothing before or after it.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

#include "platform/NumberText.h"

namespace plat {

template <class T>
bool parseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

// Doubles through parseDouble, which reads them as std::from_chars does also
// where the C++ library has only its integer forms (the browser build's).
inline bool parseNumber(std::string_view text, double& out) { return parseDouble(text, out); }

// `format`: general or hex, the two the engine reads.
inline bool parseNumber(std::string_view text, double& out, std::chars_format format) {
    return parseDouble(text, out, format == std::chars_format::hex);
}

}  // namespace plat
