// HTTP in the browser: the same requests as libcurl sends on the desktop, made
// by the browser's fetch (Emscripten's emscripten_fetch, an XMLHttpRequest
// underneath), with answers delivered from poll() on the event thread. The TCP
// probe becomes a request to the host with the same bound, made before the
// game starts (a page cannot wait for an answer while it runs).
//
// What a page cannot do as libcurl does: headers the browser keeps for itself
// (Cookie, Host, Content-Length, Expect, ...) are left to it, so the browser's
// own cookies go with each request and Set-Cookie is never seen; redirects
// are followed; the connect time-out is part of the total one; and a host
// that answers without allowing this page's origin (CORS) reads as no answer.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Browser.h"
#include "platform/HttpHeaders.h"
#include "platform/Net.h"

namespace plat {

namespace {

// Request headers a page may not set (the Fetch standard's forbidden names):
// the browser would refuse them with an error on the console.
bool browserKeeps(const std::string& name) {
    static const std::set<std::string> names = {"accept-charset",
                                                "accept-encoding",
                                                "access-control-request-headers",
                                                "access-control-request-method",
                                                "connection",
                                                "content-length",
                                                "cookie",
                                                "cookie2",
                                                "date",
                                                "dnt",
                                                "expect",
                                                "host",
                                                "keep-alive",
                                                "origin",
                                                "referer",
                                                "set-cookie",
                                                "te",
                                                "trailer",
                                                "transfer-encoding",
                                                "upgrade",
                                                "via"};
    std::string n = lowerAscii(name);
    return names.count(n) || n.rfind("proxy-", 0) == 0 || n.rfind("sec-", 0) == 0;
}

bool httpUrl(const std::string& url) {
    std::string l = lowerAscii(url.substr(0, 8));
    return l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0;
}

}  // namespace

// One request in flight, and what its answer filled in.
struct BrowserTransfer {
    HttpRequest request;
    std::function<void(const HttpResponse&)> onDone;
    HttpResponse response;
    std::vector<std::string> headerText;  // name, value, name, value ...
    std::vector<const char*> headerList;  // pointers into headerText, then a null
    emscripten_fetch_t* fetch = nullptr;
    double startedMs = 0;
    bool finished = false;

    ~BrowserTransfer() {
        if (!fetch) return;
        // Closing a request in flight aborts it and reports the abort at once:
        // nobody is left to hear it.
        fetch->userData = nullptr;
        emscripten_fetch_close(fetch);
    }

    static void onAnswer(emscripten_fetch_t* f) {
        if (auto* t = static_cast<BrowserTransfer*>(f->userData)) t->take(f);
    }

    void take(emscripten_fetch_t* f) {
        finished = true;
        fetch = nullptr;
        if (f->status == 0) {
            response.transportError = true;
            double took = emscripten_get_now() - startedMs;
            if (request.totalTimeoutMs > 0 && took >= request.totalTimeoutMs - 1)
                response.error = "timed out after " + std::to_string(request.totalTimeoutMs) + " ms";
            else
                response.error = "no answer (refused, unreachable or not allowed to this page)";
        } else if (request.maxBodyBytes >= 0 && f->numBytes > static_cast<uint64_t>(request.maxBodyBytes)) {
            response.transportError = true;
            response.error = "answer larger than " + std::to_string(request.maxBodyBytes) + " bytes";
        } else {
            response.status = f->status;
            if (f->data && f->numBytes) response.body.assign(f->data, static_cast<size_t>(f->numBytes));
            size_t n = emscripten_fetch_get_response_headers_length(f);
            std::string block(n + 1, '\0');
            emscripten_fetch_get_response_headers(f, block.data(), block.size());
            block.resize(n);
            size_t at = 0;
            while (at < block.size()) {
                size_t end = block.find('\n', at);
                if (end == std::string::npos) end = block.size();
                std::string line = block.substr(at, end - at);
                at = end + 1;
                addHeaderLine(line, response.headers);
            }
        }
        f->userData = nullptr;
        emscripten_fetch_close(f);
    }
};

struct Http::Impl {
    std::deque<std::unique_ptr<BrowserTransfer>> active;
    nlohmann::json sent = nlohmann::json::array();
    std::set<std::string> toldKept;  // header names already reported as left to the browser

    void start(BrowserTransfer& t) {
        const HttpRequest& r = t.request;
        if (!httpUrl(r.url)) {
            t.finished = true;
            t.response.transportError = true;
            t.response.error = "only http and https addresses are fetched";
            return;
        }
        for (const auto& [k, v] : r.headers) {
            if (browserKeeps(k)) {
                if (toldKept.insert(lowerAscii(k)).second)
                    std::cout << "http: the browser sets the " << k << " header itself" << std::endl;
                continue;
            }
            t.headerText.push_back(k);
            t.headerText.push_back(v);
        }
        for (const auto& s : t.headerText) t.headerList.push_back(s.c_str());
        t.headerList.push_back(nullptr);

        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::string method = r.method.substr(0, sizeof attr.requestMethod - 1);
        std::copy(method.begin(), method.end(), attr.requestMethod);
        attr.requestMethod[method.size()] = '\0';
        attr.userData = &t;
        attr.onsuccess = &BrowserTransfer::onAnswer;
        attr.onerror = &BrowserTransfer::onAnswer;
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = r.totalTimeoutMs > 0 ? static_cast<unsigned long>(r.totalTimeoutMs) : 0;
        // The browser's own cookies for the backend stand in for the Cookie
        // header it does not let a page write.
        attr.withCredentials = EM_TRUE;
        attr.requestHeaders = t.headerList.data();
        if (r.method != "GET" && r.method != "HEAD" && !r.body.empty()) {
            attr.requestData = r.body.data();
            attr.requestDataSize = r.body.size();
        }
        t.startedMs = emscripten_get_now();
        t.fetch = emscripten_fetch(&attr, r.url.c_str());
    }
};

Http::Http() : impl_(std::make_unique<Impl>()) {}

Http::~Http() = default;

void Http::send(HttpRequest request, std::function<void(const HttpResponse&)> onDone) {
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [k, v] : request.recordedHeaders ? *request.recordedHeaders : request.headers) headers[k] = v;
    impl_->sent.push_back({{"method", request.method},
                           {"url", request.url},
                           {"headers", headers},
                           {"body", request.recordedBody ? *request.recordedBody : request.body}});
    auto t = std::make_unique<BrowserTransfer>();
    t->request = std::move(request);
    t->onDone = std::move(onDone);
    impl_->start(*t);
    impl_->active.push_back(std::move(t));
}

void Http::poll() {
    // The finished ones leave first: an answer's handler may send again.
    std::vector<std::unique_ptr<BrowserTransfer>> done;
    for (auto it = impl_->active.begin(); it != impl_->active.end();) {
        if ((*it)->finished) {
            done.push_back(std::move(*it));
            it = impl_->active.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& t : done)
        if (t->onDone) t->onDone(t->response);
}

// A page cannot wait: what has arrived is delivered, nothing more.
bool Http::waitIdle(long) {
    poll();
    return pending() == 0;
}

int Http::pending() const { return static_cast<int>(impl_->active.size()); }

nlohmann::json Http::takeSent() {
    nlohmann::json out = std::move(impl_->sent);
    impl_->sent = nlohmann::json::array();
    return out;
}

// ---- The probe ------------------------------------------------------------------

namespace {

struct Probe {
    long timeoutMs = 0;
    bool done = false;
    bool reachable = false;
    std::unique_ptr<Http> http;
};

std::map<std::pair<std::string, int>, Probe>& probes() {
    static std::map<std::pair<std::string, int>, Probe> all;
    return all;
}

}  // namespace

void startProbe(const std::string& host, int port, long timeoutMs) {
    Probe& p = probes()[{host, port}];
    if (p.http) return;
    p.timeoutMs = timeoutMs;
    p.http = std::make_unique<Http>();
    HttpRequest r;
    r.method = "HEAD";
    r.url = (port == 443 ? "https://" + host : "http://" + host + ":" + std::to_string(port)) + "/";
    r.connectTimeoutMs = r.totalTimeoutMs = timeoutMs;
    p.http->send(std::move(r), [&p](const HttpResponse& res) {
        p.done = true;
        p.reachable = !res.transportError;
    });
}

bool probesAnswered() {
    bool all = true;
    for (auto& [target, p] : probes()) {
        if (p.http) p.http->poll();
        all = all && p.done;
    }
    return all;
}

bool tcpProbe(const std::string& host, int port, long) {
    auto it = probes().find({host, port});
    if (it == probes().end() || !it->second.done) {
        std::cout << "probe: " << host << ":" << port << " was not asked before start-up; counted as unreachable"
                  << std::endl;
        return false;
    }
    return it->second.reachable;
}

}  // namespace plat
