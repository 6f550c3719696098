// A profile backend on 127.0.0.1 for the tests: answers create, login and
// update as told, and keeps every request it got.
#pragma once

#include "online/TarnixManager.h"
#include "support/Ports.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace online_test {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Form body back into its fields, in order.
inline Fields decodeForm(const std::string& body) {
    // Splits the body at '&' and each part at its first '=', then undoes '+' and %XX on both
    // sides. "a=1&b" gives {"a","1"} and {"b","<no '='>"}, so a test can tell a field sent without
    // '=' from one sent empty.
    Fields out;
    // Without this an empty body would come out as one field with an empty key, because the loop
    // below adds a part before it looks for the end.
    if (body.empty()) return out;
    auto decode = [](const std::string& s) {
        std::string r;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '+')
                r += ' ';
            else if (s[i] == '%' && i + 2 < s.size()) {
                // For "%3D" the digits "3D" are read in base 16 as 61, which is '='. The index
                // then moves by two here and by one in the loop, past the whole escape. A '%' with
                // fewer than two characters after it stays as it is.
                r += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else
                r += s[i];
        }
        return r;
    };
    size_t start = 0;
    for (;;) {
        size_t amp = body.find('&', start);
        std::string part = body.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        // Cuts at the first '=', so a later one stays in the value. With none, eq is npos and the
        // whole part becomes the key.
        size_t eq = part.find('=');
        out.emplace_back(decode(part.substr(0, eq)),
                         eq == std::string::npos ? "<no '='>" : decode(part.substr(eq + 1)));
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    return out;
}

// Keeps order and duplicates, so a comparison with an expected list also pins the order in which
// the client writes its fields.
inline std::vector<std::string> keys(const Fields& f) {
    std::vector<std::string> k;
    for (auto& [key, value] : f) k.push_back(key);
    return k;
}

// Gives the first match. The marker for an absent key differs from "", which is what a field sent
// empty gives.
inline std::string field(const Fields& f, const std::string& key) {
    for (auto& [k, v] : f)
        if (k == key) return v;
    return "<missing>";
}

struct Received {
    std::string kind;  // "create", "login", "update"
    std::string path;
    std::string body;
    Fields fields;
    bool hasCookie = false;
    std::string cookie;
    std::string contentType;
};

// Tests fill this by position, as in Answer{body, cookie, status, never}, so the order of the
// members is part of its use.
struct Answer {
    std::string body;
    std::string setCookie = "";  // "" = no set-cookie header
    int status = 200;
    bool never = false;  // hold the request until the server stops
};

// The handlers run on the server's threads while the test runs on its own, so requests_, answers_
// and stopping_ are touched under m_ once the server is up.
class FakeBackend {
public:
    // Kept apart from kCookie so that expectNoSecretsIn() can look for the bare value, without the
    // cookie's name and attributes.
    static constexpr const char* kCookieValue = "Qm9vdGhfY29va2llX3ZhbHVlXzEyMzQ1Njc4OQ";
    static inline const std::string kCookie = std::string("tarnix.sid=s.") + kCookieValue + "; Path=/; HttpOnly";

    using Answerer = std::function<Answer(const Received&)>;

    FakeBackend() {
        // The answers are in place before the server thread starts, so the first request already
        // finds a function to call.
        answers_["create"] = [](const Received&) {
            return Answer{R"({"status":"success","userId":"5f0c1a2b3c4d5e6f70819203","userName":"Guest 4711"})"};
        };
        answers_["login"] = [](const Received&) { return Answer{R"({"status":"success"})", kCookie}; };
        answers_["update"] = [](const Received&) {
            return Answer{R"({"status":"success","newUserId":"6a1b2c3d4e5f60718293a4b5"})"};
        };
        // The id may be empty here, so "/api/apps//user" counts as a create too. The three
        // patterns do not overlap: this one needs a segment between "apps/" and a final "user".
        route(R"(/api/apps/([^/]*)/user)", "create");
        route("/api/apps/user/login", "login");
        route("/api/apps/user", "update");
        // Binding comes before the thread, so the port is known and baseUrl() is usable as soon as
        // the constructor returns.
        port = svr_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { svr_.listen_after_bind(); });
        while (!svr_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeBackend() {
        {
            // Handlers held by Answer::never have to be let go before the join, which would
            // otherwise wait for them without end. The flag is set under the lock so that a
            // handler about to wait cannot miss it.
            std::lock_guard<std::mutex> lock(m_);
            stopping_ = true;
        }
        cv_.notify_all();
        svr_.stop();
        thread_.join();
    }

    // What the backend answers to "create", "login" or "update" from now on.
    void answer(const std::string& kind, Answerer fn) {
        std::lock_guard<std::mutex> lock(m_);
        answers_[kind] = std::move(fn);
    }
    void answer(const std::string& kind, const Answer& fixed) {
        answer(kind, [fixed](const Received&) { return fixed; });
    }

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port) + "/api/"; }

    std::vector<Received> requests() {
        // Returns a copy, so a test can go on reading while further requests come in.
        std::lock_guard<std::mutex> lock(m_);
        return requests_;
    }
    std::vector<std::string> kinds() {
        std::vector<std::string> k;
        for (auto& r : requests()) k.push_back(r.kind);
        return k;
    }

    int port = 0;

private:
    void route(const std::string& pattern, const std::string& kind) {
        svr_.Post(pattern, [this, kind](const httplib::Request& req, httplib::Response& res) {
            Received r;
            r.kind = kind;
            r.path = req.path;
            r.body = req.body;
            r.fields = decodeForm(req.body);
            r.hasCookie = req.has_header("Cookie");
            r.cookie = req.get_header_value("Cookie");
            r.contentType = req.get_header_value("Content-Type");
            Answerer fn;
            {
                std::lock_guard<std::mutex> lock(m_);
                requests_.push_back(r);
                // The function is copied under the lock and called outside it, so an answerer may
                // itself use answer() or requests(), which take the same mutex. The request is
                // recorded by then, even if it is never answered.
                fn = answers_[kind];
            }
            Answer a = fn(r);
            if (a.never) {
                std::unique_lock<std::mutex> lock(m_);
                cv_.wait(lock, [this] { return stopping_; });
            }
            res.status = a.status;
            if (!a.setCookie.empty()) res.set_header("Set-Cookie", a.setCookie);
            res.set_content(a.body, "application/json");
        });
    }

    httplib::Server svr_;
    std::thread thread_;
    std::mutex m_;
    std::condition_variable cv_;
    bool stopping_ = false;
    std::vector<Received> requests_;
    std::map<std::string, Answerer> answers_;
};

using testing_support::RefusingPort;

// No console line (or record of the dump) shows a whole push token or the
// backend's session cookie, as they are or form-encoded.
inline void expectNoSecretsIn(const std::vector<std::string>& console, const std::string& token) {
    // formBody() gives "t=" and the encoded token; substr(2) drops the "t=". A ':' in the token
    // becomes "%3A", so a search for the plain token would miss the encoded one.
    const std::string encoded = apex::formBody({{"t", token}}).substr(2);
    for (const auto& line : console) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find(encoded), std::string::npos) << line;
        EXPECT_EQ(line.find(FakeBackend::kCookieValue), std::string::npos) << line;
    }
}

}  // namespace online_test
