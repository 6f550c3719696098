// The client of the profile backend: an anonymous account per installation,
// a login that yields the login cookie, and profile updates after a
// game-network sign-in. Requests go out without blocking; answers are handled
// on the event thread when they arrive.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "online/UserProfile.h"
#include "platform/Net.h"

namespace apex {

using Form = std::vector<std::pair<std::string, std::string>>;

// application/x-www-form-urlencoded: fields in the given order.
std::string formBody(const Form& fields);

class TarnixManager {
public:
    TarnixManager(plat::Http& http, UserProfile& profile, std::function<void(const std::string&)> log,
                  std::string baseUrl, std::string publisher);
    ~TarnixManager();

    void setGameId(const std::string& gameId);
    // Loads the online profile, then creates an account or logs in.
    void run();
    void createAnonymousProfile();
    void userLogin();
    void updateTarnixProfile();

    const std::string& gameId() const { return gameId_; }
    const std::string& createUserUrl() const { return createUrl_; }
    const std::string& loginUrl() const { return loginUrl_; }
    const std::string& updateUrl() const { return updateUrl_; }
    const std::optional<std::string>& loginCookie() const { return cookie_; }

    // Every request is bounded: connect, whole exchange, size of the answer.
    void setTimeouts(long connectMs, long totalMs) {
        connectTimeoutMs_ = connectMs;
        totalTimeoutMs_ = totalMs;
    }
    static constexpr long kMaxAnswerBytes = 256L * 1024;

    // What an answer to one of the three requests does, as it arrives on the
    // event thread: its console line, then on success the next step.
    enum class Request { Create, Login, Update };
    void handleAnswer(Request request, const plat::HttpResponse& response);
    static constexpr size_t kMaxLoggedAnswer = 2000;  // of an answer on the console

private:
    void buildUrls();
    void post(const std::string& url, const Form& form, plat::Headers headers, Request request);
    std::vector<std::string> secrets() const;  // the push token, the login cookie
    void onCreated(const nlohmann::json& answer, const plat::HttpResponse& response);
    void onLoggedIn(const nlohmann::json& answer, const plat::HttpResponse& response);
    void onUpdated(const nlohmann::json& answer, const plat::HttpResponse& response);
    void log(const std::string& line) const {
        if (log_) log_(line);
    }

    plat::Http& http_;
    UserProfile& profile_;
    std::function<void(const std::string&)> log_;
    std::string baseUrl_, publisher_, gameId_;
    std::string createUrl_, loginUrl_, updateUrl_;
    std::optional<std::string> cookie_;
    long connectTimeoutMs_ = 5000, totalTimeoutMs_ = 15000;
    // Answers that arrive after the client is gone are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace apex
