// HTTP over libcurl's multi interface, polled from the frame loop, so answers
// are delivered on the event thread; and a TCP connect probe.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace plat {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "POST";
    std::string url;
    Headers headers;
    std::string body;
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
    long maxBodyBytes = 1 << 20;  // larger answers are cut off and reported as failures
    // What the dump's record of the request shows instead of the body and the
    // headers, when set: the sender's secrets masked.
    std::optional<std::string> recordedBody;
    std::optional<Headers> recordedHeaders;
};

struct HttpResponse {
    bool transportError = false;  // no answer came (refused, time-out, TLS, too large)
    std::string error;            // reason of a transport error
    long status = 0;
    Headers headers;  // names lower-cased
    std::string body;
    std::optional<std::string> header(const std::string& name) const;  // case-insensitive
};

class Http {
public:
    Http();
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Sends without blocking; `onDone` runs later from poll(), on the event
    // thread.
    void send(HttpRequest request, std::function<void(const HttpResponse&)> onDone);
    // Progresses transfers without blocking and delivers finished answers.
    void poll();
    // Waits (real time, at most `maxMs`) until nothing is pending, delivering
    // answers.
    bool waitIdle(long maxMs);
    int pending() const;
    // Requests sent since the last call: [{method, url, headers, body}], for the
    // dump.
    nlohmann::json takeSent();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Connects to host:port within `timeoutMs` (name look-up included). True on
// success.
bool tcpProbe(const std::string& host, int port, long timeoutMs);

}  // namespace plat
