// Secrets (the push registration token, the login cookie) never reach the
// console whole: a few leading characters and the length are enough to tell
// two of them apart.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace apex {

// "abcd****(152)"; short secrets keep nothing.
std::string maskSecret(const std::string& secret);

// `text` with each secret, whatever its length, replaced by its mask: a
// secret of 6 characters or more wherever it occurs, a shorter one wherever it
// stands on its own (not inside a longer run of letters, digits, '-' or '_');
// as it stands, and as JSON text may write it, with any of its characters
// escaped ("\"", "\/", "\u0041").
std::string redactSecrets(std::string text, const std::vector<std::string>& secrets);

// Outside text for one console line: masked as redactSecrets does, and cut
// after `maxBytes` with the whole length noted ("... (104857600 bytes)").
// Only the part that is shown is looked through.
std::string redactAndCut(const std::string& text, const std::vector<std::string>& secrets, std::size_t maxBytes);

// Outside text for one console line that must stay one line: cut as
// redactAndCut does, its control bytes written out as escapeControls does, and
// masked after that, so that no escape and the text after it show a secret.
std::string escapeRedactAndCut(const std::string& text, const std::vector<std::string>& secrets, std::size_t maxBytes);

// Control bytes and terminal escape sequences written out (\n, \r, \t, \xHH,
// \u009B for the C1 controls) so that outside text cannot steer the terminal.
std::string escapeControls(const std::string& text);

}  // namespace apex
