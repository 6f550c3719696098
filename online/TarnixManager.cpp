#include "online/TarnixManager.h"

#include <nlohmann/json.hpp>

#include "online/Secrets.h"

namespace apex {

using nlohmann::json;

std::string formBody(const Form& fields) {
    constexpr const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const auto& [key, value] : fields) {
        if (!out.empty()) out += '&';
        out += key;
        out += '=';
        for (unsigned char c : value) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
                c == '.' || c == '_') {
                out += static_cast<char>(c);
            } else if (c == ' ') {
                out += '+';
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
    }
    return out;
}

namespace {

std::string text(const json& answer, const char* key) {
    auto it = answer.find(key);
    return it != answer.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

TarnixManager::TarnixManager(plat::Http& http, UserProfile& profile, std::function<void(const std::string&)> log,
                             std::string baseUrl, std::string publisher)
    : http_(http),
      profile_(profile),
      log_(std::move(log)),
      baseUrl_(std::move(baseUrl)),
      publisher_(std::move(publisher)) {
    buildUrls();
}

TarnixManager::~TarnixManager() { *alive_ = false; }

void TarnixManager::buildUrls() {
    createUrl_ = baseUrl_ + "apps/" + gameId_ + "/user";
    loginUrl_ = baseUrl_ + "apps/user/login";
    updateUrl_ = baseUrl_ + "apps/user";
}

void TarnixManager::setGameId(const std::string& gameId) {
    gameId_ = gameId;
    buildUrls();
}

void TarnixManager::run() {
    profile_.init();
    if (profile_.getId().empty())
        createAnonymousProfile();
    else
        userLogin();
}

void TarnixManager::createAnonymousProfile() {
    log("creating anonymous profile, gameId: " + gameId_);
    Form form = {{"gameId", gameId_},
                 {"pushId", profile_.getPushId()},
                 {"pushRegId", profile_.getPushRegId()},
                 {"publisherId", publisher_}};
    log("create user url: " + createUrl_);
    post(createUrl_, form, {}, Request::Create);
}

void TarnixManager::userLogin() {
    log("logging in the user");
    Form form = {{"userId", profile_.getId()},
                 {"gameId", gameId_},
                 {"pushId", profile_.getPushId()},
                 {"pushRegId", profile_.getPushRegId()}};
    log("login url: " + loginUrl_);
    post(loginUrl_, form, {}, Request::Login);
}

void TarnixManager::updateTarnixProfile() {
    log("updating user profile");
    Form form = {{"userId", profile_.getId()},           {"gameId", gameId_},
                 {"userName", profile_.getUserName()},   {"pushId", profile_.getPushId()},
                 {"pushRegId", profile_.getPushRegId()}, {"gp_id", profile_.getGoogleId()}};
    log("update url: " + updateUrl_);
    plat::Headers headers;
    if (cookie_) {
        headers.emplace_back("Cookie", *cookie_);
        log("add cookie string to headers");
    }
    post(updateUrl_, form, std::move(headers), Request::Update);
}

std::vector<std::string> TarnixManager::secrets() const {
    std::vector<std::string> held{profile_.getPushRegId()};
    if (cookie_) held.push_back(*cookie_);
    return held;
}

void TarnixManager::post(const std::string& url, const Form& form, plat::Headers headers, Request request) {
    plat::HttpRequest req;
    req.method = "POST";
    req.url = url;
    req.body = formBody(form);
    // The dump shows the request with the token and the cookie masked, as
    // the console would: on the values themselves, before any encoding.
    const std::vector<std::string> held = secrets();
    Form shownForm = form;
    for (auto& field : shownForm) field.second = redactSecrets(field.second, held);
    req.recordedBody = formBody(shownForm);
    plat::Headers shownHeaders = headers;
    for (auto& header : shownHeaders) header.second = redactSecrets(header.second, held);
    req.recordedHeaders = std::move(shownHeaders);
    req.headers = std::move(headers);
    req.connectTimeoutMs = connectTimeoutMs_;
    req.totalTimeoutMs = totalTimeoutMs_;
    req.maxBodyBytes = kMaxAnswerBytes;
    std::weak_ptr<bool> alive = alive_;
    http_.send(std::move(req), [this, alive, request](const plat::HttpResponse& res) {
        auto token = alive.lock();
        if (!token || !*token) return;
        handleAnswer(request, res);
    });
}

void TarnixManager::handleAnswer(Request request, const plat::HttpResponse& res) {
    if (res.transportError) {
        log("Network error!");
        return;
    }
    // The answer may echo what we hold; the console gets it masked and cut.
    // Control bytes and terminal escapes come out written out, not obeyed.
    std::vector<std::string> held = secrets();
    if (auto c = res.header("set-cookie")) held.push_back(*c);
    log("RESPONSE: " + escapeRedactAndCut(res.body, held, kMaxLoggedAnswer));
    json answer = json::parse(res.body, nullptr, false);
    if (!answer.is_object()) return;
    auto status = answer.find("status");
    if (status == answer.end() || !status->is_string() || status->get<std::string>() != "success") return;
    switch (request) {
        case Request::Create:
            onCreated(answer, res);
            break;
        case Request::Login:
            onLoggedIn(answer, res);
            break;
        case Request::Update:
            onUpdated(answer, res);
            break;
    }
}

void TarnixManager::onCreated(const json& answer, const plat::HttpResponse&) {
    profile_.setId(text(answer, "userId"));
    profile_.setUserName(text(answer, "userName"));
    profile_.saveData();
    userLogin();
}

void TarnixManager::onLoggedIn(const json&, const plat::HttpResponse& res) {
    log("LOGIN SUCCESS");
    if (auto cookie = res.header("set-cookie")) {
        log("set cookie key: ");
        cookie_ = *cookie;
    }
}

void TarnixManager::onUpdated(const json& answer, const plat::HttpResponse&) {
    profile_.setId(text(answer, "newUserId"));
    profile_.saveData();
    userLogin();
}

}  // namespace apex
