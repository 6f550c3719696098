#include "platform/Storage.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace fs = std::filesystem;

Files::Files(std::string dataDir, std::function<void(const std::string&)> log)
    : dir_(std::move(dataDir)), log_(std::move(log)) {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec && log_) log_("data folder " + dir_ + " could not be created (" + ec.message() + ")");
    removeLeftovers("");
}

std::string Files::path(const std::string& name) const { return dir_ + "/" + name; }

bool Files::readText(const std::string& name, std::string& out, std::string& error) const {
    out.clear();
    FILE* f = std::fopen(path(name).c_str(), "rb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    char buf[16384];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool failed = std::ferror(f) != 0;
    int err = errno;
    std::fclose(f);
    if (failed) {
        out.clear();
        error = std::strerror(err);
        return false;
    }
    return true;
}

namespace {

constexpr const char* kTempMark = ".tmp-";

// The name a temporary file was made for: "NAME.tmp-PID" gives NAME.
std::string savedNameOf(const std::string& file) {
    auto at = file.rfind(kTempMark);
    if (at == std::string::npos || at == 0) return "";
    std::string pid = file.substr(at + std::strlen(kTempMark));
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) return "";
    return file.substr(0, at);
}

bool modifiedAt(const std::string& path, struct timespec& out) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out = st.st_mtim;
    return true;
}

bool newer(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

}  // namespace

void Files::removeLeftovers(const std::string& name) const {
    std::error_code ec;
    fs::directory_iterator it(dir_, ec);
    if (ec) return;
    for (const auto& entry : it) {
        std::string file = entry.path().filename().string();
        std::string saved = savedNameOf(file);
        if (saved.empty() || (!name.empty() && saved != name)) continue;
        // A temporary file newer than the file it would replace may be a save
        // of another running copy of the game that is still under way.
        struct timespec tempTime, savedTime;
        if (!modifiedAt(path(file), tempTime) || !modifiedAt(path(saved), savedTime)) continue;
        if (!newer(tempTime, savedTime)) ::unlink(path(file).c_str());
    }
}

bool Files::writeText(const std::string& name, const std::string& content, std::string& error) const {
    const std::string target = path(name);
#ifndef __EMSCRIPTEN__
    // A file that holds these very bytes already (the record saved at every
    // launch, unchanged) stays as it is: written here before, it is on disk
    // for good, and a new copy would only wait for the disk twice over. (In
    // a browser the write goes to memory and the page's store follows it:
    // nothing waits, and the save at every launch stays as it was.)
    std::string now, why;
    if (readText(name, now, why) && now == content) {
        ::chmod(target.c_str(), 0600);  // a file of an older mode is made the player's alone all the same
        removeLeftovers(name);
        return true;
    }
#endif
    const std::string temp = target + kTempMark + std::to_string(::getpid());
    auto fail = [&](int err, bool removeTemp) {
        error = std::strerror(err);
        if (removeTemp) ::unlink(temp.c_str());
        return false;
    };

    // Readable by the player alone: the profile holds the push token, and the
    // file keeps this mode once it has replaced the old one.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail(errno, false);
    if (::fchmod(fd, 0600) != 0) {
        int err = errno;
        ::close(fd);
        return fail(err, true);
    }
    FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        int err = errno;
        ::close(fd);
        return fail(err, true);
    }
    if (!content.empty() && std::fwrite(content.data(), 1, content.size(), f) != content.size()) {
        int err = errno;
        std::fclose(f);
        return fail(err, true);
    }
    if (std::fflush(f) != 0 || ::fsync(fileno(f)) != 0) {
        int err = errno;
        std::fclose(f);
        return fail(err, true);
    }
    if (std::fclose(f) != 0) return fail(errno, true);
    if (std::rename(temp.c_str(), target.c_str()) != 0) return fail(errno, true);

    // Make the rename itself durable: it is an entry of the file's own
    // folder (ghosts/ for a ghost), not necessarily of the data folder.
    const std::string folder = fs::path(target).parent_path().string();
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    // Saves cut short before their rename left these; the file just written
    // is newer than every one of them.
    removeLeftovers(name);
    if (onChange_) onChange_();
    return true;
}

bool Files::exists(const std::string& name) const {
    std::error_code ec;
    return fs::exists(path(name), ec);
}

std::string Files::moveAside(const std::string& name) const {
    for (int n = 1;; ++n) {
        std::string candidate = name + ".damaged-" + std::to_string(n);
        if (exists(candidate)) continue;
        if (std::rename(path(name).c_str(), path(candidate).c_str()) != 0) {
            if (log_) log_(name + " could not be moved aside (" + std::strerror(errno) + ")");
            return "";
        }
        if (onChange_) onChange_();
        return candidate;
    }
}

namespace {

// Integral doubles become integers so that they are written without a
// fraction and read back as the same whole number.
nlohmann::json normalized(const nlohmann::json& v) {
    if (v.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = normalized(it.value());
        return out;
    }
    if (v.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& e : v) out.push_back(normalized(e));
        return out;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        constexpr double limit = 9223372036854775808.0;  // 2^63
        if (std::isfinite(d) && std::trunc(d) == d && d >= -limit && d < limit && !(d == 0 && std::signbit(d)))
            return static_cast<std::int64_t>(d);
    }
    return v;
}

}  // namespace

Store::Store(Files& files, std::function<void(const std::string&)> log) : files_(files), log_(std::move(log)) {}

nlohmann::json Store::load(const std::string& name) {
    if (!files_.exists(name)) return nlohmann::json::object();
    std::string text, reason;
    if (files_.readText(name, text, reason)) {
        try {
            auto parsed = nlohmann::json::parse(text);
            if (parsed.is_object()) return parsed;
            reason = "not a JSON object";
        } catch (const nlohmann::json::parse_error& e) {
            reason = "not valid JSON at byte " + std::to_string(e.byte);
        } catch (const nlohmann::json::out_of_range&) {
            reason = "a number out of range";
        } catch (const nlohmann::json::exception&) {
            reason = "not valid JSON";
        }
    }
    std::string aside = files_.moveAside(name);
    if (log_) {
        if (aside.empty())
            log_(name + " could not be read (" + reason + "); starting afresh");
        else
            log_(name + " could not be read (" + reason + "); kept as " + aside + ", starting afresh");
    }
    return nlohmann::json::object();
}

bool Store::save(const std::string& name, const nlohmann::json& record) {
    std::string text = normalized(record).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string error;
    if (files_.writeText(name, text, error)) return true;
    if (log_) log_(name + " could not be saved (" + error + ")");
    return false;
}

}  // namespace plat
