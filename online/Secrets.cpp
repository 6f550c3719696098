#include "online/Secrets.h"

#include <cctype>

namespace apex {

namespace {

// From this length a secret is masked wherever it occurs, inside longer text
// too. A shorter one is masked where it stands on its own: inside a longer
// run of letters and digits (a word, a path, another id) those few characters
// are not the secret, and masking them would garble every line.
constexpr std::size_t kMaskedAnywhere = 6;

bool partOfToken(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }

bool standsAlone(const std::string& text, std::size_t at, std::size_t length) {
    bool before = at == 0 || !partOfToken(text[at - 1]);
    bool after = at + length >= text.size() || !partOfToken(text[at + length]);
    return before && after;
}

}  // namespace

std::string maskSecret(const std::string& secret) {
    std::string shown = secret.size() >= 12 ? secret.substr(0, 4) : "";
    return shown + "****(" + std::to_string(secret.size()) + ")";
}

std::string redactSecrets(std::string text, const std::vector<std::string>& secrets) {
    for (const auto& s : secrets) {
        if (s.empty()) continue;
        const std::string mask = maskSecret(s);
        const bool anywhere = s.size() >= kMaskedAnywhere;
        std::size_t at = text.find(s);
        while (at != std::string::npos) {
            if (anywhere || standsAlone(text, at, s.size())) {
                text.replace(at, s.size(), mask);
                at = text.find(s, at + mask.size());
            } else {
                at = text.find(s, at + 1);
            }
        }
    }
    return text;
}

}  // namespace apex
