// Secrets (the push registration token, the login cookie) never reach the
// console whole: a few leading characters and the length are enough to tell
// two of them apart.
#pragma once

#include <string>
#include <vector>

namespace apex {

// "abcd****(152)"; short secrets keep nothing.
std::string maskSecret(const std::string& secret);

// `text` with each secret, whatever its length, replaced by its mask: a
// secret of 6 characters or more wherever it occurs, a shorter one wherever it
// stands on its own (not inside a longer run of letters, digits, '-' or '_').
std::string redactSecrets(std::string text, const std::vector<std::string>& secrets);

}  // namespace apex
