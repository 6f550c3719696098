// The player's online identity, kept from one launch to the next in
// "UserProfile.txt": one JSON object with the five text fields.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/Storage.h"

namespace apex {

inline constexpr const char* kUserProfileFile = "UserProfile.txt";

class UserProfile {
public:
    UserProfile(plat::Files& files, std::function<void(const std::string&)> log);

    // Reads the profile file into the fields; a missing, empty or damaged
    // file leaves them as they are.
    void init();
    // The whole content of the profile file, or "" when it cannot be opened.
    std::string load();
    // Replaces the profile file with the fields (new file, then rename, so a
    // crash never leaves half a profile).
    void saveData();

    void setId(const std::string& v) { id_ = v; }
    void setUserName(const std::string& v) { userName_ = v; }
    void setPushId(const std::string& v) { pushId_ = v; }
    void setPushRegId(const std::string& v) { pushRegId_ = v; }
    void setGoogleId(const std::string& v) { googleId_ = v; }
    const std::string& getId() const { return id_; }
    const std::string& getUserName() const { return userName_; }
    const std::string& getPushId() const { return pushId_; }
    const std::string& getPushRegId() const { return pushRegId_; }
    const std::string& getGoogleId() const { return googleId_; }

    // Profile text as it may appear on the console: the registration token
    // masked.
    std::string forConsole(const std::string& text) const;

    // A console line shows this much of a profile text at most.
    static constexpr std::size_t kMaxLoggedText = 2000;
    // A real profile is a few hundred bytes; a larger file is not even parsed.
    static constexpr std::size_t kMaxProfileBytes = 1 << 20;

private:
    bool read(std::string& content, std::string& shown);
    std::vector<std::string> secretsIn(const std::string& text) const;
    std::string consoleText(const std::string& text) const;  // masked and cut
    void keepAside();
    void log(const std::string& line) const {
        if (log_) log_(line);
    }

    plat::Files& files_;
    std::function<void(const std::string&)> log_;
    std::string id_, userName_, pushId_, pushRegId_, googleId_;
};

}  // namespace apex
