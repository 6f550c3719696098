// Secrets (the push registration token, the login cookie) never reach the
// console whole: a few leading characters and the length are enough to tell
// two of them apart.
#pragma once

#include <string>
#include <vector>

namespace apex {

// "abcd****(152)"; short secrets keep nothing.
std::string maskSecret(const std::string& secret);

// `text` with every occurrence of each secret (of at least 6 characters)
// replaced by its mask.
std::string redactSecrets(std::string text, const std::vector<std::string>& secrets);

}  // namespace apex
