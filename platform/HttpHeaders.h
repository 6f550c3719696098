// What both HTTP backends (libcurl's and the browser's fetch) read of an
// answer's header lines, the same way.
#pragma once

#include <string>

#include "platform/Net.h"

namespace plat {

// `s` with A-Z as a-z (header names, schemes).
std::string lowerAscii(std::string s);
// One "Name: value" line of an answer's headers added to `headers`, the name
// lower-cased and both sides trimmed; a line without a colon adds nothing.
void addHeaderLine(const std::string& line, Headers& headers);

}  // namespace plat
