/*
 * Moves five text fields between memory and a JSON file and logs the steps. init() goes through
 * read(), which fetches the text and makes its console form, then checks the whole object before
 * filling the fields; saveData() goes the other way, from fields to text to file. Both log profile
 * text only after secretsIn() has gathered the tokens to mask. A save writes all five fields, so
 * init() has to come first, or fields not yet loaded replace the stored ones with empty text.
 */
#include "online/UserProfile.h"

#include <nlohmann/json.hpp>

#include "online/Secrets.h"

namespace apex {

using nlohmann::json;

namespace {

constexpr const char* kTokenKey = "pushRegId";

// The text value after each "pushRegId" key, read without parsing the rest:
// for a file too large (or too damaged) to parse whole.
void tokensByKey(const std::string& text, std::vector<std::string>& out) {
    const std::string key = std::string("\"") + kTokenKey + "\"";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + key.size())) {
        std::size_t i = at + key.size();
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
        if (i >= text.size() || text[i] != ':') continue;
        ++i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
        if (i >= text.size() || text[i] != '"') continue;
        // A backslash and the character after it are stepped over together, so an escaped quote
        // does not end the value: in "a\"b" the scan stops at the last quote.
        std::size_t end = i + 1;
        while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
        if (end >= text.size()) continue;
        // Parsing the quoted piece by itself undoes its escapes; a malformed one gives a discarded
        // value, which is not a string and is dropped.
        json value = json::parse(text.substr(i, end - i + 1), nullptr, false);
        if (value.is_string()) out.push_back(value.get<std::string>());
    }
}

}  // namespace

UserProfile::UserProfile(plat::Files& files, std::function<void(const std::string&)> log)
    : files_(files), log_(std::move(log)) {}

std::vector<std::string> UserProfile::secretsIn(const std::string& text) const {
    std::vector<std::string> secrets{pushRegId_};
    if (text.size() <= kMaxProfileBytes) {
        json j = json::parse(text, nullptr, false);
        if (j.is_object()) {
            auto it = j.find(kTokenKey);
            if (it != j.end() && it->is_string()) secrets.push_back(it->get<std::string>());
        }
    }
    // Runs for small texts as well, since the lookup above sees only a top-level key in valid
    // JSON; the same token may be listed twice.
    tokensByKey(text, secrets);
    return secrets;
}

std::string UserProfile::forConsole(const std::string& text) const { return redactSecrets(text, secretsIn(text)); }

std::string UserProfile::consoleText(const std::string& text) const {
    return redactAndCut(text, secretsIn(text), kMaxLoggedText);
}

bool UserProfile::read(std::string& content, std::string& shown) {
    std::string error;
    bool ok = files_.readText(kUserProfileFile, content, error);
    if (!ok) {
        log("File error: " + error);
        content.clear();
        shown.clear();
    } else {
        shown = consoleText(content);
        log("Contents of " + files_.path(kUserProfileFile) + "\n" + shown);
    }
    log("File Contents : " + shown);
    return ok;
}

std::string UserProfile::load() {
    std::string content, shown;
    read(content, shown);
    return content;
}

void UserProfile::init() {
    std::string content, shown;
    bool readable = read(content, shown);
    log(shown);
    // A file that is there but cannot be read would be replaced by the next save.
    if (!readable && files_.exists(kUserProfileFile)) {
        keepAside();
        return;
    }
    if (content.empty()) return;

    // Anything but an object of text values is a damaged file: it counts as
    // an empty one, and is kept aside before the next save writes a whole
    // profile again.
    json j = content.size() <= kMaxProfileBytes ? json::parse(content, nullptr, false) : json();
    // Oversized content became a null value above and a syntax error a discarded one, so this one
    // test rejects both.
    bool usable = j.is_object();
    // A missing key is accepted, but one non-text value rejects the file before any field is
    // assigned, so a profile is never half loaded.
    const char* keys[] = {"id", "userName", "pushId", "pushRegId", "googleId"};
    if (usable)
        for (const char* k : keys)
            if (j.contains(k) && !j[k].is_string()) usable = false;
    if (!usable) {
        log(std::string(kUserProfileFile) + " does not hold a profile; treated as empty");
        keepAside();
        return;
    }
    log("Filing profile");
    // An absent key gives empty text, which replaces what the field held.
    auto field = [&](const char* k) { return j.contains(k) ? j[k].get<std::string>() : std::string(); };
    id_ = field("id");
    userName_ = field("userName");
    pushId_ = field("pushId");
    pushRegId_ = field("pushRegId");
    googleId_ = field("googleId");
}

void UserProfile::keepAside() {
    std::string aside = files_.moveAside(kUserProfileFile);
    if (!aside.empty()) log(std::string(kUserProfileFile) + " kept as " + aside);
}

void UserProfile::saveData() {
    json j = {
        {"id", id_}, {"userName", userName_}, {"pushId", pushId_}, {"pushRegId", pushRegId_}, {"googleId", googleId_}};
    // Bytes that are not valid UTF-8 become replacement characters; the default handler would
    // throw here and nothing would be saved.
    std::string text = j.dump(-1, ' ', false, json::error_handler_t::replace);
    log(consoleText(text));
    std::string error;
    if (!files_.writeText(kUserProfileFile, text, error)) {
        log("File error: " + error);
        return;
    }
    log("Writing to the file");
}

}  // namespace apex
