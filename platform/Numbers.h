// Numbers read from text, the engine's one way: std::from_chars over the whole
// text, in the C locale whatever the machine's, nothing before or after it.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

namespace plat {

template <class T>
bool parseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

inline bool parseNumber(std::string_view text, double& out, std::chars_format format) {
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, out, format);
    return r.ec == std::errc() && r.ptr == end;
}

}  // namespace plat
