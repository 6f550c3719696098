// The online profile file: whatever "UserProfile.txt" holds, reading it never
// fails; a damaged file is kept aside byte for byte before anything replaces
// it; what is read saves and reads back the same; and no console line shows
// the push token whole.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "online/UserProfile.h"

namespace {

// Tokens that a mask could not rebuild by accident next to other text, and
// that are no part of the game's own lines.
bool checkable(const std::string& token) {
    if (token.size() < 12 || token.find_first_of("0123456789*()/") != std::string::npos) return false;
    static const char* ownTexts[] = {"File error: No such file or directory",
                                     "File error: Is a directory",
                                     "File error: Permission denied",
                                     "Contents of ",
                                     "File Contents : ",
                                     "Filing profile",
                                     "Writing to the file",
                                     "UserProfile.txt does not hold a profile; treated as empty",
                                     "UserProfile.txt kept as UserProfile.txt.damaged-"};
    for (const char* t : ownTexts)
        if (std::string(t).find(token) != std::string::npos) return false;
    return true;
}

std::vector<std::string> fields(const apex::UserProfile& p) {
    return {p.getId(), p.getUserName(), p.getPushId(), p.getPushRegId(), p.getGoogleId()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string dir = fuzz::scratch() + "/profile";
    fuzz::emptyFolder(dir);
    const std::string content(reinterpret_cast<const char*>(data), size);
    fuzz::write(dir + "/" + apex::kUserProfileFile, content);

    std::vector<std::string> log;
    auto logFn = [&](const std::string& l) { log.push_back(l); };
    plat::Files files(dir, logFn);
    apex::UserProfile profile(files, logFn);
    profile.init();
    bool keptAside = files.exists(std::string(apex::kUserProfileFile) + ".damaged-1");
    if (keptAside)
        FUZZ_CHECK(fuzz::read(files.path(std::string(apex::kUserProfileFile) + ".damaged-1")) == content,
                   "a damaged profile is kept whole");
    FUZZ_CHECK(keptAside || content.empty() || files.exists(apex::kUserProfileFile),
               "a profile file is read, or kept aside");
    const std::string token = profile.getPushRegId();
    profile.saveData();

    apex::UserProfile again(files, logFn);
    again.init();
    FUZZ_CHECK(fields(again) == fields(profile), "the saved profile reads back the same");
    FUZZ_CHECK(!files.exists(std::string(apex::kUserProfileFile) + ".damaged-2"), "a saved profile is no damage");
    if (checkable(token)) {
        const std::string folder = files.dataDir();
        for (auto line : log) {
            for (auto at = line.find(folder); at != std::string::npos; at = line.find(folder))
                line.erase(at, folder.size());
            FUZZ_CHECK(line.find(token) == std::string::npos, "no console line shows the push token");
        }
    }
    return 0;
}
