#include "platform/Net.h"
#include "platform/HttpHeaders.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

long msLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<long>(left) : 0;
}

// A name look-up on a thread of its own: a resolver that never answers must
// hold neither the frame loop nor anything that waits for the thread. The
// thread may outlive the transfer, and the Http too; it owns its share.
struct Lookup {
    std::mutex m;
    bool done = false;
    std::vector<std::string> addresses;  // as text, IPv6 in brackets
};

std::vector<std::string> resolveName(const std::string& host, const std::string& port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* res = nullptr;
    std::vector<std::string> out;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &res) != 0) return out;
    for (const addrinfo* ai = res; ai; ai = ai->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        if (ai->ai_family == AF_INET) {
            if (::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr, text, sizeof text))
                out.push_back(text);
        } else if (ai->ai_family == AF_INET6) {
            if (::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(ai->ai_addr)->sin6_addr, text,
                            sizeof text))
                out.push_back(std::string("[") + text + "]");
        }
    }
    ::freeaddrinfo(res);
    std::vector<std::string> unique;
    for (auto& a : out)
        if (std::find(unique.begin(), unique.end(), a) == unique.end()) unique.push_back(a);
    return unique;
}

// The host and port a URL names, when its host is a name to look up (not an
// address written out).
bool nameToLookUp(const std::string& url, std::string& host, std::string& port) {
    CURLU* u = curl_url();
    if (!u) return false;
    bool found = false;
    unsigned int hostFlags = 0;
#ifdef CURLU_PUNYCODE
    hostFlags = CURLU_PUNYCODE;  // the name as the resolver is asked for it
#endif
    char* h = nullptr;
    char* p = nullptr;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &h, hostFlags) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &p, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        host = h;
        port = p;
        in6_addr a6;
        in_addr a4;
        bool literal = (!host.empty() && host.front() == '[') || ::inet_pton(AF_INET, host.c_str(), &a4) == 1 ||
                       ::inet_pton(AF_INET6, host.c_str(), &a6) == 1;
        found = !host.empty() && !literal;
    }
    curl_free(h);
    curl_free(p);
    curl_url_cleanup(u);
    return found;
}

}  // namespace

// One transfer in flight: the easy handle and everything its callbacks fill.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    curl_slist* resolveList = nullptr;
    Clock::time_point started = Clock::now();
    std::string host, port;          // the name being looked up, if any
    std::shared_ptr<Lookup> lookup;  // set while the look-up runs
    HttpRequest request;
    std::function<void(const HttpResponse&)> onDone;
    HttpResponse response;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
        if (resolveList) curl_slist_free_all(resolveList);
    }

    // How long the name may take: the connect and the whole exchange both
    // count from the send, as curl counts them. 0: no limit.
    long lookupLimitMs() const {
        long limit = 0;
        for (long t : {request.connectTimeoutMs, request.totalTimeoutMs})
            if (t > 0) limit = limit == 0 ? t : std::min(limit, t);
        return limit;
    }
    void failNow(std::string why) {
        response = HttpResponse{};
        response.transportError = true;
        response.error = std::move(why);
    }
};

struct Http::Impl {
    CURLM* multi = nullptr;
    std::deque<std::unique_ptr<Transfer>> active;
    // Transfers whose host name is being looked up, not yet given to curl.
    std::deque<std::unique_ptr<Transfer>> resolving;
    // Transfers that failed before reaching curl; delivered on the next poll.
    std::deque<std::unique_ptr<Transfer>> failedEarly;
    // Transfers sent while libcurl is still being loaded (off the event
    // thread: with its own libraries that takes several frames' time).
    std::deque<std::unique_ptr<Transfer>> waitingForCurl;
    std::thread curlLoader;
    std::atomic<bool> curlLoaded{false};
    bool curlLoading = false;
    nlohmann::json sent = nlohmann::json::array();

    // The first request starts the loading; nothing waits for it.
    void loadCurl() {
        if (curlLoading) return;
        curlLoading = true;
        try {
            curlLoader = std::thread([this] {
                curl_global_init(CURL_GLOBAL_DEFAULT);
                curlLoaded = true;
            });
        } catch (const std::system_error&) {
            curl_global_init(CURL_GLOBAL_DEFAULT);  // no thread to spare: here, then
            curlLoaded = true;
        }
    }

    // Once libcurl is there, the waiting transfers go on their way.
    void handOver() {
        if (!curlLoaded) return;
        if (curlLoader.joinable()) curlLoader.join();
        if (!multi) multi = curl_multi_init();
        while (!waitingForCurl.empty()) {
            std::unique_ptr<Transfer> t = std::move(waitingForCurl.front());
            waitingForCurl.pop_front();
            begin(std::move(t));
        }
    }

    void begin(std::unique_ptr<Transfer> t);

    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        if (t->request.maxBodyBytes >= 0 &&
            t->response.body.size() + n > static_cast<size_t>(t->request.maxBodyBytes)) {
            t->tooLarge = true;
            return 0;  // makes curl abort the transfer with a write error
        }
        t->response.body.append(data, n);
        return n;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        std::string line(data, n);
        if (line.rfind("HTTP/", 0) == 0) {
            // A new status line (after an interim "100 Continue"): start over.
            t->response.headers.clear();
            return n;
        }
        addHeaderLine(line, t->response.headers);  // the blank line ending the block adds nothing
        return n;
    }

    void finish(Transfer& t, CURLcode code) {
        if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            t.response = HttpResponse{};
            t.response.transportError = true;
            t.response.error = "answer larger than " + std::to_string(t.request.maxBodyBytes) + " bytes";
            return;
        }
        if (code != CURLE_OK) {
            std::string reason = t.errorBuffer[0] ? std::string(t.errorBuffer) : curl_easy_strerror(code);
            t.response = HttpResponse{};
            t.response.transportError = true;
            t.response.error = reason;
            return;
        }
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        t.response.status = status;
    }

    // Collects every finished transfer, then runs the callbacks; a callback may
    // send new requests, which join `active` and finish in a later round.
    void deliver() {
        std::vector<std::unique_ptr<Transfer>> done;
        while (!failedEarly.empty()) {
            done.push_back(std::move(failedEarly.front()));
            failedEarly.pop_front();
        }
        int left = 0;
        while (CURLMsg* msg = multi ? curl_multi_info_read(multi, &left) : nullptr) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            CURLcode code = msg->data.result;
            auto it = std::find_if(active.begin(), active.end(), [&](const auto& t) { return t->easy == easy; });
            curl_multi_remove_handle(multi, easy);
            if (it == active.end()) continue;
            finish(**it, code);
            done.push_back(std::move(*it));
            active.erase(it);
        }
        for (auto& t : done)
            if (t->onDone) t->onDone(t->response);
    }

    void perform() {
        int running = 0;
        curl_multi_perform(multi, &running);
    }

    void start(std::unique_ptr<Transfer> t) {
        if (curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
            t->failNow("could not start the transfer");
            failedEarly.push_back(std::move(t));
            return;
        }
        active.push_back(std::move(t));
    }

    // Looked-up names go to curl as ready answers (so curl never resolves
    // them itself); names that take too long fail the transfer.
    void progressLookups() {
        for (auto it = resolving.begin(); it != resolving.end();) {
            Transfer& t = **it;
            bool done;
            std::vector<std::string> addresses;
            {
                std::lock_guard<std::mutex> lock(t.lookup->m);
                done = t.lookup->done;
                if (done) addresses = t.lookup->addresses;
            }
            const long elapsed = static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t.started).count());
            const long limit = t.lookupLimitMs();
            if (!done && (limit == 0 || elapsed < limit)) {
                ++it;
                continue;
            }
            std::unique_ptr<Transfer> owned = std::move(*it);
            it = resolving.erase(it);
            owned->lookup.reset();  // the thread finishes on its own, whenever
            if (!done) {
                owned->failNow("Resolving timed out after " + std::to_string(elapsed) + " milliseconds");
                failedEarly.push_back(std::move(owned));
                continue;
            }
            if (addresses.empty()) {
                owned->failNow("Could not resolve host: " + owned->host);
                failedEarly.push_back(std::move(owned));
                continue;
            }
            std::string entry = owned->host + ":" + owned->port + ":";
            for (std::size_t i = 0; i < addresses.size(); ++i) entry += (i ? "," : "") + addresses[i];
            owned->resolveList = curl_slist_append(nullptr, entry.c_str());
            curl_easy_setopt(owned->easy, CURLOPT_RESOLVE, owned->resolveList);
            // What is left of the time-outs after the look-up.
            const HttpRequest& r = owned->request;
            if (r.connectTimeoutMs > 0)
                curl_easy_setopt(owned->easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, r.connectTimeoutMs - elapsed));
            if (r.totalTimeoutMs > 0)
                curl_easy_setopt(owned->easy, CURLOPT_TIMEOUT_MS, std::max(1L, r.totalTimeoutMs - elapsed));
            start(std::move(owned));
        }
    }
};

// curl is loaded with the first request, off the event thread: a run that
// sends none never loads it. libcurl counts its initialisations: each client
// that sent holds one, given back by its destructor.
Http::Http() : impl_(std::make_unique<Impl>()) {}

Http::~Http() {
    if (impl_->curlLoader.joinable()) impl_->curlLoader.join();
    for (auto& t : impl_->active) curl_multi_remove_handle(impl_->multi, t->easy);
    impl_->active.clear();
    impl_->resolving.clear();
    impl_->failedEarly.clear();
    impl_->waitingForCurl.clear();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
    if (impl_->curlLoaded) curl_global_cleanup();
}

void Http::send(HttpRequest request, std::function<void(const HttpResponse&)> onDone) {
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [k, v] : request.recordedHeaders ? *request.recordedHeaders : request.headers) headers[k] = v;
    impl_->sent.push_back({{"method", request.method},
                           {"url", request.url},
                           {"headers", headers},
                           {"body", request.recordedBody ? *request.recordedBody : request.body}});

    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->onDone = std::move(onDone);
    if (!impl_->multi) {
        impl_->loadCurl();
        impl_->waitingForCurl.push_back(std::move(t));
        impl_->handOver();  // at once when it is loaded already
        return;
    }
    impl_->begin(std::move(t));
}

void Http::Impl::begin(std::unique_ptr<Transfer> t) {
    const HttpRequest& r = t->request;
    // What is left of the time-outs when a transfer waited for libcurl.
    const long waited =
        static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t->started).count());
    auto left = [waited](long limit) { return limit > 0 ? std::max(1L, limit - waited) : limit; };
    t->easy = curl_easy_init();
    if (!t->easy) {
        t->response.transportError = true;
        t->response.error = "could not create a transfer";
        failedEarly.push_back(std::move(t));
        return;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
    // Any look-up curl still makes itself (a proxy's name) is abandoned, not
    // waited for, when the transfer ends.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
#endif
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, left(r.connectTimeoutMs));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, left(r.totalTimeoutMs));
    if (r.maxBodyBytes >= 0) curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());

    if (r.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
        if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    }

    bool hasExpect = false;
    for (const auto& [k, v] : r.headers) {
        std::string line = k;
        line += v.empty() ? ";" : ": ";
        line += v;
        t->headerList = curl_slist_append(t->headerList, line.c_str());
        if (lowerAscii(k) == "expect") hasExpect = true;
    }
    // Larger bodies would otherwise wait for a "100 Continue" first.
    if (!hasExpect) t->headerList = curl_slist_append(t->headerList, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

    // A host name is looked up off the event thread first; curl joins its
    // own resolver's thread when a transfer ends, even one that never answers.
    if (nameToLookUp(r.url, t->host, t->port)) {
        auto lookup = std::make_shared<Lookup>();
        try {
            std::thread([lookup, host = t->host, port = t->port] {
                auto addresses = resolveName(host, port);
                std::lock_guard<std::mutex> lock(lookup->m);
                lookup->addresses = std::move(addresses);
                lookup->done = true;
            }).detach();
        } catch (const std::system_error&) {
            t->failNow("could not start the name look-up");
            failedEarly.push_back(std::move(t));
            return;
        }
        t->lookup = std::move(lookup);
        resolving.push_back(std::move(t));
        return;
    }
    start(std::move(t));
}

void Http::poll() {
    if (!impl_->waitingForCurl.empty()) impl_->handOver();
    if (!impl_->resolving.empty()) impl_->progressLookups();
    if (!impl_->active.empty()) impl_->perform();
    impl_->deliver();
}

bool Http::waitIdle(long maxMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0L, maxMs));
    for (;;) {
        poll();
        if (pending() == 0) return true;
        long left = msLeft(deadline);
        if (left <= 0) return false;
        if (!impl_->active.empty())
            curl_multi_poll(impl_->multi, nullptr, 0,
                            static_cast<int>(std::min(left, impl_->resolving.empty() ? 100L : 5L)), nullptr);
        else if (!impl_->resolving.empty() || !impl_->waitingForCurl.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 5L)));
    }
}

int Http::pending() const {
    return static_cast<int>(impl_->active.size() + impl_->resolving.size() + impl_->failedEarly.size() +
                            impl_->waitingForCurl.size());
}

nlohmann::json Http::takeSent() {
    nlohmann::json out = std::move(impl_->sent);
    impl_->sent = nlohmann::json::array();
    return out;
}

namespace {

// The name look-up runs on its own thread so that a resolver that hangs cannot
// hold the caller past its deadline; the thread may outlive the call.
struct ProbeLookup {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    addrinfo* result = nullptr;
    ~ProbeLookup() {
        if (result) freeaddrinfo(result);
    }
};

bool connectOne(const addrinfo* ai, Clock::time_point deadline) {
    int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
    if (fd < 0) return false;
    bool ok = false;
    int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
    if (rc == 0) {
        ok = true;
    } else if (errno == EINPROGRESS) {
        for (;;) {
            pollfd p{fd, POLLOUT, 0};
            int n = ::poll(&p, 1, static_cast<int>(msLeft(deadline)));
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                int err = 0;
                socklen_t len = sizeof err;
                ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
            }
            break;
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace

bool tcpProbe(const std::string& host, int port, long timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0L, timeoutMs));
    auto lookup = std::make_shared<ProbeLookup>();
    try {
        std::thread([lookup, host, service = std::to_string(port)] {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            hints.ai_flags = AI_NUMERICSERV;
            addrinfo* res = nullptr;
            if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0) res = nullptr;
            std::lock_guard<std::mutex> lock(lookup->m);
            lookup->result = res;
            lookup->done = true;
            lookup->cv.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    {
        std::unique_lock<std::mutex> lock(lookup->m);
        if (!lookup->cv.wait_until(lock, deadline, [&] { return lookup->done; })) return false;
    }
    // The thread is done with the result; it stays owned by `lookup`.
    for (const addrinfo* ai = lookup->result; ai; ai = ai->ai_next) {
        if (msLeft(deadline) <= 0) break;
        if (connectOne(ai, deadline)) return true;
    }
    return false;
}

}  // namespace plat
