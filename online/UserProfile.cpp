#include "online/UserProfile.h"

#include <nlohmann/json.hpp>

#include "online/Secrets.h"

namespace apex {

using nlohmann::json;

UserProfile::UserProfile(plat::Files& files, std::function<void(const std::string&)> log)
    : files_(files), log_(std::move(log)) {}

std::string UserProfile::forConsole(const std::string& text) const {
    std::vector<std::string> secrets{pushRegId_};
    json j = json::parse(text, nullptr, false);
    if (j.is_object()) {
        auto it = j.find("pushRegId");
        if (it != j.end() && it->is_string()) secrets.push_back(it->get<std::string>());
    }
    return redactSecrets(text, secrets);
}

std::string UserProfile::load() {
    std::string content, error;
    if (!files_.readText(kUserProfileFile, content, error)) {
        log("File error: " + error);
        content.clear();
    } else {
        log("Contents of " + files_.path(kUserProfileFile) + "\n" + forConsole(content));
    }
    log("File Contents : " + forConsole(content));
    return content;
}

void UserProfile::init() {
    std::string content = load();
    log(forConsole(content));
    if (content.empty()) return;

    // Anything but an object of text values is a damaged file: it counts as
    // an empty one, and the next save writes a whole profile again.
    json j = json::parse(content, nullptr, false);
    bool usable = j.is_object();
    const char* keys[] = {"id", "userName", "pushId", "pushRegId", "googleId"};
    if (usable)
        for (const char* k : keys)
            if (j.contains(k) && !j[k].is_string()) usable = false;
    if (!usable) {
        log(std::string(kUserProfileFile) + " does not hold a profile; treated as empty");
        return;
    }
    log("Filing profile");
    auto field = [&](const char* k) { return j.contains(k) ? j[k].get<std::string>() : std::string(); };
    id_ = field("id");
    userName_ = field("userName");
    pushId_ = field("pushId");
    pushRegId_ = field("pushRegId");
    googleId_ = field("googleId");
}

void UserProfile::saveData() {
    json j = {
        {"id", id_}, {"userName", userName_}, {"pushId", pushId_}, {"pushRegId", pushRegId_}, {"googleId", googleId_}};
    std::string text = j.dump(-1, ' ', false, json::error_handler_t::replace);
    log(forConsole(text));
    std::string error;
    if (!files_.writeText(kUserProfileFile, text, error)) {
        log("File error: " + error);
        return;
    }
    log("Writing to the file");
}

}  // namespace apex
