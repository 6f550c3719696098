#include "online/Secrets.h"

namespace apex {

std::string maskSecret(const std::string& secret) {
    std::string shown = secret.size() >= 12 ? secret.substr(0, 4) : "";
    return shown + "****(" + std::to_string(secret.size()) + ")";
}

std::string redactSecrets(std::string text, const std::vector<std::string>& secrets) {
    for (const auto& s : secrets) {
        if (s.size() < 6) continue;
        std::string mask = maskSecret(s);
        for (size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + mask.size()))
            text.replace(at, s.size(), mask);
    }
    return text;
}

}  // namespace apex
