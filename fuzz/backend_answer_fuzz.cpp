// What the backend client does with an answer, whatever the backend sends:
// no console line shows the push token whole, the "RESPONSE:" line hides the
// cookies and is one line with no control byte in it, the dump's record of
// the requests that follow hides the token, and the profile it saves reads
// back.
//
// Input: one byte (the request answered, whether a cookie comes), the
// cookie's value up to the first newline, then the answer's body.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "online/TarnixManager.h"
#include "online/UserProfile.h"

namespace {
const std::string kToken = "ZmFrZS1wdXNoLXJlZ2lzdHJhdGlvbi10b2tlbg:APA91bHq";
const std::string kOldCookie = "tarnix.sid=s.Qm9vdGhfY29va2llX3ZhbHVl; Path=/";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string dir = fuzz::scratch() + "/backend";
    fuzz::emptyFolder(dir);
    if (size == 0) return 0;
    const std::uint8_t head = data[0];
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    plat::HttpResponse res;
    res.status = 200;
    if (head & 4) {
        auto nl = rest.find('\n');
        res.headers.emplace_back("set-cookie", rest.substr(0, nl));
        rest = nl == std::string::npos ? "" : rest.substr(nl + 1);
    }
    res.transportError = (head & 8) && rest.empty();
    res.body = rest;

    std::vector<std::string> log;
    auto logFn = [&](const std::string& l) { log.push_back(l); };
    plat::Files files(dir, logFn);
    apex::UserProfile profile(files, logFn);
    profile.setId("stored-user");
    profile.setPushId("push-player-1");
    profile.setPushRegId(kToken);
    plat::Http http;  // follow-up requests go nowhere: nothing polls
    apex::TarnixManager tarnix(http, profile, logFn, "http://127.0.0.1:9/api/", "apxl");
    tarnix.setGameId("0123456789abcdef01234567");
    using R = apex::TarnixManager::Request;
    if (head & 16) {  // a cookie held from an earlier login
        plat::HttpResponse login;
        login.status = 200;
        login.body = R"({"status":"success"})";
        login.headers.emplace_back("set-cookie", kOldCookie);
        tarnix.handleAnswer(R::Login, login);
        log.clear();  // what follows is about the answer under test
    }
    const R which = (head & 3) == 0 ? R::Create : (head & 3) == 1 ? R::Login : R::Update;
    tarnix.handleAnswer(which, res);

    const std::string cookie = res.header("set-cookie").value_or("");
    for (const auto& line : log) {
        FUZZ_CHECK(line.find(kToken) == std::string::npos, "no console line shows the push token");
        // The profile's lines show the ids the backend gives, whatever they hold;
        // what the client shows of the answer itself never holds the cookie.
        if (line.rfind("RESPONSE: ", 0) != 0) continue;
        if (head & 16)
            FUZZ_CHECK(line.find(kOldCookie) == std::string::npos, "the answer's line hides the held cookie");
        for (unsigned char c : line) FUZZ_CHECK(c >= 0x20 && c != 0x7F, "the answer's line holds no control byte");
        // The cookie the answer brings is masked where the answer shows it.
        if (cookie.size() >= 12 && cookie.find_first_of("0123456789*()") == std::string::npos &&
            cookie.find_first_of("\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0b\x0c\r\x0e\x0f\x10\x11\x12\x13\x14\x15\x16"
                                 "\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f\xc2") == std::string::npos)
            FUZZ_CHECK(line.find(cookie, 10) == std::string::npos, "the answer's line hides the new cookie");
    }
    for (const auto& r : http.takeSent()) {
        std::string record = r.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        FUZZ_CHECK(record.find(kToken) == std::string::npos, "the dump's record hides the push token");
        FUZZ_CHECK(record.find(apex::formBody({{"t", kToken}}).substr(2)) == std::string::npos,
                   "the dump's record hides the form-encoded push token");
    }
    if (files.exists(apex::kUserProfileFile)) {
        apex::UserProfile again(files, nullptr);
        again.init();
        FUZZ_CHECK(again.getId() == profile.getId(), "the saved profile reads back");
        FUZZ_CHECK(again.getPushRegId() == kToken, "the token stays in the profile");
    }
    return 0;
}
