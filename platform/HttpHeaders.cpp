/*
 * Turns the raw header lines of an HTTP answer into name and value pairs, and finds a value by its
 * name whatever the case of either.
 */
#include "platform/HttpHeaders.h"

#include <algorithm>
#include <cctype>

namespace plat {

namespace {

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return s.substr(b, e - b);
}

}  // namespace

std::string lowerAscii(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

void addHeaderLine(const std::string& line, Headers& headers) {
    // Only the first colon splits: "Date: 10:20" gives "date" and "10:20". A repeated name is
    // added again, and header() returns the first one.
    auto colon = line.find(':');
    if (colon == std::string::npos) return;
    headers.emplace_back(lowerAscii(trim(line.substr(0, colon))), trim(line.substr(colon + 1)));
}

std::optional<std::string> HttpResponse::header(const std::string& name) const {
    std::string want = lowerAscii(name);
    for (const auto& [k, v] : headers)
        if (lowerAscii(k) == want) return v;
    return std::nullopt;
}

}  // namespace plat
