// The HTTP client against a small server on 127.0.0.1.
#include <gtest/gtest.h>

#include <httplib.h>
#include "support/Ports.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Net.h"
#include "stub_resolver.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A server on a free port of 127.0.0.1, answering from its own threads.
class LocalServer {
public:
    httplib::Server svr;

    // Handlers are registered before the port is bound, and the constructor returns only once the
    // server runs, so a test can send its first request at once.
    LocalServer() {
        svr.Post("/answer", [this](const httplib::Request& req, httplib::Response& res) {
            {
                // Handlers run on the server's threads while the test reads these fields from its
                // own, hence the lock. It is held only for the copying.
                std::lock_guard<std::mutex> lock(m_);
                lastBody_ = req.body;
                lastHeaders_ = req.headers;
            }
            res.status = 201;
            res.set_header("X-Answer", "42");
            // Both cookies go out, because httplib keeps headers in a multimap and set_header adds
            // to it. That gives the client a repeated header name to handle.
            res.set_header("Set-Cookie", "session=abc; Path=/");
            res.set_header("Set-Cookie", "theme=dark");
            res.set_content("{\"ok\":true}", "application/json");
        });
        svr.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("broken", "text/plain");
        });
        svr.Post("/never", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(m_);
            // Holds the request until the destructor sets released_, or for 10 seconds. Waiting
            // gives up m_, so the other handlers and lastBody() are not blocked meanwhile.
            cv_.wait_for(lock, 10s, [this] { return released_; });
            res.set_content("late", "text/plain");
        });
        svr.Post("/big", [](const httplib::Request&, httplib::Response& res) {
            // A body set in one piece is sent with its length, so a client can see from the header
            // that 5000 bytes are too many.
            res.set_content(std::string(5000, 'x'), "text/plain");
        });
        svr.Post("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            // Called again with the offset reached so far: 0, 500 and so on to 4500 give ten
            // pieces, and 5000 ends the body. No length is announced, so the client has to count
            // what arrives.
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 5000) {
                    sink.done();
                    return true;
                }
                std::string piece(500, 'y');
                return sink.write(piece.data(), piece.size());
            });
        });
        port = svr.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { svr.listen_after_bind(); });
        while (!svr.is_running()) std::this_thread::sleep_for(1ms);
    }

    // The order matters. Handlers waiting in /never are released first, because the listening
    // thread waits for its workers and the join could otherwise take up to 10 seconds.
    ~LocalServer() {
        {
            std::lock_guard<std::mutex> lock(m_);
            released_ = true;
        }
        cv_.notify_all();
        svr.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    std::string lastBody() {
        std::lock_guard<std::mutex> lock(m_);
        return lastBody_;
    }
    // Header names compare without regard to case here. The marker text tells an absent header
    // from one that arrived empty.
    std::string lastHeader(const std::string& name) {
        std::lock_guard<std::mutex> lock(m_);
        auto it = lastHeaders_.find(name);
        return it == lastHeaders_.end() ? "<missing>" : it->second;
    }

    int port = 0;

private:
    std::thread thread_;
    // Guards released_, lastBody_ and lastHeaders_, which the server's threads share with the
    // test.
    std::mutex m_;
    std::condition_variable cv_;
    bool released_ = false;
    std::string lastBody_;
    httplib::Headers lastHeaders_;
};

using testing_support::RefusingPort;

// What a callback saw. The count reveals a double delivery, and the thread id shows where the
// callback ran.
struct Result {
    bool called = false;
    int calls = 0;
    std::thread::id thread;
    plat::HttpResponse response;
};

// The callback keeps a reference, so the Result must outlive any delivery. Tests may leave with a
// request pending only because destroying the client runs no callback.
std::function<void(const plat::HttpResponse&)> into(Result& r) {
    return [&r](const plat::HttpResponse& res) {
        r.called = true;
        ++r.calls;
        r.thread = std::this_thread::get_id();
        r.response = res;
    };
}

plat::HttpRequest post(const std::string& url, std::string body = "") {
    plat::HttpRequest req;
    req.url = url;
    req.body = std::move(body);
    return req;
}

// Members are destroyed in reverse order, so the client goes first and drops its requests while
// the server is still up.
class HttpTest : public ::testing::Test {
protected:
    LocalServer server;
    plat::Http http;
};

TEST_F(HttpTest, AnswerCarriesStatusHeadersAndBody) {
    Result r;
    http.send(post(server.url("/answer"), "x=1"), into(r));
    // waitIdle delivers answers itself, on this thread, so no poll() is needed. It returns true
    // once nothing is pending.
    ASSERT_TRUE(http.waitIdle(5000));
    ASSERT_TRUE(r.called);
    const auto& res = r.response;
    EXPECT_FALSE(res.transportError) << res.error;
    EXPECT_EQ(res.status, 201);
    EXPECT_EQ(res.body, "{\"ok\":true}");
    EXPECT_EQ(res.header("x-answer"), "42");
    EXPECT_EQ(res.header("X-ANSWER"), "42");
    // For a repeated name header() gives the first value; the full list is in res.headers, as
    // checked below.
    EXPECT_EQ(res.header("set-cookie"), "session=abc; Path=/");
    EXPECT_FALSE(res.header("x-nothing").has_value());

    std::vector<std::string> cookies;
    for (const auto& [name, value] : res.headers) {
        EXPECT_TRUE(std::none_of(name.begin(), name.end(), [](unsigned char c) { return std::isupper(c); }))
            << name << ": header names are lower-cased";
        if (name == "set-cookie") cookies.push_back(value);
    }
    EXPECT_EQ(cookies, (std::vector<std::string>{"session=abc; Path=/", "theme=dark"}));
}

TEST_F(HttpTest, ErrorStatusIsAnAnswerNotATransportError) {
    Result r;
    http.send(post(server.url("/fail")), into(r));
    ASSERT_TRUE(http.waitIdle(5000));
    EXPECT_FALSE(r.response.transportError);
    EXPECT_EQ(r.response.status, 500);
    EXPECT_EQ(r.response.body, "broken");
}

TEST_F(HttpTest, RequestHeadersAndBodyArriveAsSent) {
    // Covers an empty body, percent-encoded text and a longer one. The server's stored body starts
    // out empty, so in the first round it is the 201 that proves the request arrived.
    const std::string bodies[] = {"", "userName=J%C3%BCrgen&id=%22q%22", std::string(3000, 'b')};
    for (const auto& body : bodies) {
        SCOPED_TRACE("body of " + std::to_string(body.size()) + " bytes");
        auto req = post(server.url("/answer"), body);
        req.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Game-Id", "0123abcd"}};
        Result r;
        http.send(req, into(r));
        ASSERT_TRUE(http.waitIdle(5000));
        EXPECT_EQ(r.response.status, 201) << r.response.error;
        EXPECT_EQ(server.lastBody(), body);
        EXPECT_EQ(server.lastHeader("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(server.lastHeader("X-Game-Id"), "0123abcd");
    }
}

TEST_F(HttpTest, SentRequestsAreListedOnceForTheDump) {
    auto req = post(server.url("/answer"), "a=1");
    req.headers = {{"Cookie", "session=abc"}};
    // A request may be sent without a callback. It is listed by send() itself: takeSent() finds it
    // here before any poll, and hands it out once.
    http.send(req, nullptr);
    auto sent = http.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["method"], "POST");
    EXPECT_EQ(sent[0]["url"], server.url("/answer"));
    EXPECT_EQ(sent[0]["headers"], (nlohmann::json{{"Cookie", "session=abc"}}));
    EXPECT_EQ(sent[0]["body"], "a=1");
    EXPECT_TRUE(http.takeSent().empty());
    EXPECT_TRUE(http.waitIdle(5000));
}

TEST_F(HttpTest, FailuresAreTransportErrors) {
    RefusingPort refusing;
    struct Case {
        const char* what;
        std::string url;
        long totalTimeoutMs;
        long maxBodyBytes;
    };
    // The 300 ms cases face a handler that holds on for 10 seconds. The slow name uses up about
    // 100 ms of its 300 first, so the look-up counts towards the total. The last two send 5000
    // bytes against a limit of 1000.
    const Case cases[] = {
        {"connection refused", "http://127.0.0.1:" + std::to_string(refusing.port) + "/", 5000, 1 << 20},
        {"server never answers", server.url("/never"), 300, 1 << 20},
        {"name looked up first, then the server never answers",
         "http://" + std::string(stub_resolver::kSlowHost) + ":" + std::to_string(server.port) + "/never", 300,
         1 << 20},
        {"body over the limit, length announced", server.url("/big"), 5000, 1000},
        {"body over the limit, chunked", server.url("/big-chunked"), 5000, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto req = post(c.url);
        req.totalTimeoutMs = c.totalTimeoutMs;
        req.maxBodyBytes = c.maxBodyBytes;
        Result r;
        auto start = Clock::now();
        http.send(req, into(r));
        ASSERT_TRUE(http.waitIdle(8000));
        // Less than the 5000 ms time-out of the other cases, so a refusal or an oversized body
        // must end the request by itself.
        EXPECT_LT(Clock::now() - start, 4s);
        ASSERT_TRUE(r.called);
        EXPECT_TRUE(r.response.transportError);
        EXPECT_FALSE(r.response.error.empty());
        // Holds for the oversized bodies too, although the server did answer them with a status.
        EXPECT_EQ(r.response.status, 0);
    }
}

TEST_F(HttpTest, BodyExactlyAtTheLimitIsKept) {
    auto req = post(server.url("/big-chunked"));
    // The ten chunks of 500 bytes add up to exactly this, so the limit is inclusive.
    req.maxBodyBytes = 5000;
    Result r;
    http.send(req, into(r));
    ASSERT_TRUE(http.waitIdle(5000));
    EXPECT_FALSE(r.response.transportError) << r.response.error;
    EXPECT_EQ(r.response.body.size(), 5000u);
}

TEST_F(HttpTest, CallbacksRunOnlyInsidePollOnTheCallingThread) {
    Result r;
    http.send(post(server.url("/answer")), into(r));
    EXPECT_EQ(http.pending(), 1);
    // The answer arrives at the socket, but nobody polls: nothing is delivered.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(r.called);
    // Polls by hand to show that poll() alone delivers. The deadline turns a lost answer into a
    // failure instead of an endless loop.
    auto deadline = Clock::now() + 5s;
    while (!r.called && Clock::now() < deadline) {
        http.poll();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(r.called);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.thread, std::this_thread::get_id());
    EXPECT_EQ(http.pending(), 0);
    http.poll();
    EXPECT_EQ(r.calls, 1) << "an answer is delivered once";
}

TEST_F(HttpTest, CallbackMaySendTheNextRequest) {
    Result second;
    std::vector<std::string> order;
    http.send(post(server.url("/answer"), "first"), [&](const plat::HttpResponse& res) {
        order.push_back("first " + std::to_string(res.status));
        // Sends while the client is in the middle of a delivery. waitIdle has to count this new
        // request as well, or it would return before the second answer.
        http.send(post(server.url("/fail"), "second"), [&](const plat::HttpResponse& r2) {
            order.push_back("second " + std::to_string(r2.status));
            second.thread = std::this_thread::get_id();
        });
    });
    ASSERT_TRUE(http.waitIdle(5000));
    EXPECT_EQ(order, (std::vector<std::string>{"first 201", "second 500"}));
    EXPECT_EQ(second.thread, std::this_thread::get_id());
    EXPECT_EQ(http.takeSent().size(), 2u);
}

TEST_F(HttpTest, WaitIdleGivesUpAtItsLimit) {
    auto req = post(server.url("/never"));
    // Far longer than the 200 ms wait below, so the request is still open when waitIdle gives up.
    req.totalTimeoutMs = 10000;
    Result r;
    http.send(req, into(r));
    auto start = Clock::now();
    EXPECT_FALSE(http.waitIdle(200));
    EXPECT_LT(Clock::now() - start, 3s);
    EXPECT_FALSE(r.called);
    EXPECT_EQ(http.pending(), 1);
}

TEST(HttpLifetime, DestroyingWithRequestsInFlightRunsNoCallback) {
    LocalServer server;
    bool called = false;
    {
        // The inner block destroys the client while the server still holds the request. The flag
        // lives outside, so a late callback would be seen.
        plat::Http http;
        http.send(post(server.url("/never")), [&](const plat::HttpResponse&) { called = true; });
        http.poll();
    }
    EXPECT_FALSE(called);
}

}  // namespace

namespace {

// Releases the hanging resolver after a long while, so that a client that
// waits for it comes back in the end and the test can fail instead of hang.
class Fuse {
public:
    explicit Fuse(std::chrono::seconds after) {
        thread_ = std::thread([this, after] {
            std::unique_lock<std::mutex> lock(m_);
            // wait_for returns the predicate's value, so it is false only when the time ran out
            // with done_ still unset.
            if (!cv_.wait_for(lock, after, [this] { return done_; })) blown_ = true;
            // Runs on both paths, so the resolver stays released after a Fuse is gone, until
            // reset() is called.
            stub_resolver::release();
        });
    }
    ~Fuse() {
        {
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    bool blown() {
        std::lock_guard<std::mutex> lock(m_);
        return blown_;
    }

private:
    std::thread thread_;
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false, blown_ = false;
};

}  // namespace

// The frame loop polls on while a host name never resolves, and the request
// ends on its own time-outs, long before the look-up would.
TEST_F(HttpTest, ANameThatNeverResolvesHoldsNoFrameAndTheTimeOutsHold) {
    struct Case {
        const char* what;
        long connectMs, totalMs;
    };
    // Each row makes one limit short and leaves the other at 5 seconds, so the short one must end
    // the request alone. Both lie below the 8 seconds of the fuse.
    const Case cases[] = {{"connect time-out", 300, 5000}, {"whole-exchange time-out", 5000, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed in every round, since the previous round's Fuse left the resolver released and
        // the name would fail at once.
        stub_resolver::reset();
        Fuse fuse(8s);
        auto req =
            post("http://" + std::string(stub_resolver::kHangingHost) + ":" + std::to_string(server.port) + "/answer");
        req.connectTimeoutMs = c.connectMs;
        req.totalTimeoutMs = c.totalMs;
        Result r;
        http.send(req, into(r));
        long frames = 0;
        // Ends with the answer or with the blown fuse, so a client that never reports back cannot
        // hang the test.
        while (!r.called && !fuse.blown()) {
            http.poll();
            ++frames;
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(r.called);
        EXPECT_FALSE(fuse.blown()) << "the client waited for the resolver";
        // A look-up still blocked at this point proves that the time-out ended the request, not an
        // answer from the resolver.
        EXPECT_GE(stub_resolver::waiting(), 1) << "the answer came while the look-up still hung";
        // With 1 ms of sleep per round, 300 ms leave room for far more than ten polls; a poll()
        // that waited for the look-up would allow only a few.
        EXPECT_GT(frames, 10);
        EXPECT_TRUE(r.response.transportError);
        EXPECT_NE(r.response.error.find("timed out"), std::string::npos) << r.response.error;
        EXPECT_EQ(http.pending(), 0);
    }
    stub_resolver::reset();
}

TEST_F(HttpTest, LookedUpNamesReachTheServer) {
    Result slow, local;
    http.send(post("http://" + std::string(stub_resolver::kSlowHost) + ":" + std::to_string(server.port) + "/answer",
                   "via=slow"),
              into(slow));
    // Goes to /fail because that handler stores no body: lastBody() stays "via=slow" whichever
    // request finishes first. The different statuses also tell the answers apart.
    http.send(post("http://localhost:" + std::to_string(server.port) + "/fail"), into(local));
    EXPECT_EQ(http.pending(), 2);
    ASSERT_TRUE(http.waitIdle(5000));
    EXPECT_EQ(slow.response.status, 201) << slow.response.error;
    EXPECT_EQ(server.lastBody(), "via=slow");
    EXPECT_EQ(local.response.status, 500) << local.response.error;
    Result unknown;
    // The empty label between the dots and the reserved .invalid ending make a name that cannot
    // resolve, this time through the real resolver.
    http.send(post("http://no..such.host.invalid/"), into(unknown));
    ASSERT_TRUE(http.waitIdle(5000));
    EXPECT_TRUE(unknown.response.transportError);
    EXPECT_FALSE(unknown.response.error.empty());
}

TEST(HttpLifetime, DestroyedWhileANameHangsWithoutWaitingForIt) {
    stub_resolver::reset();
    Fuse fuse(8s);
    bool called = false;
    {
        plat::Http http;
        http.send(post("http://" + std::string(stub_resolver::kHangingHost) + "/"),
                  [&](const plat::HttpResponse&) { called = true; });
        http.poll();
    }
    // A destructor that waited for the look-up could not return before the fuse released it after
    // 8 seconds, and the fuse would be blown by now.
    EXPECT_FALSE(fuse.blown());
    EXPECT_FALSE(called);
    stub_resolver::reset();
}
