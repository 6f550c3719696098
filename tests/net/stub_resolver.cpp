/*
 * Defines getaddrinfo in the program itself, so that looking up kHangingHost blocks on a condition
 * variable until a test releases it. One mutex guards the released flag and the count of blocked
 * callers. Other look-ups end in the C library's function, found through dlsym.
 */
#include "stub_resolver.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <netdb.h>

namespace stub_resolver {

namespace {
std::mutex m;
std::condition_variable cv;
bool released = false;
int hanging = 0;
}  // namespace

int waiting() {
    std::lock_guard<std::mutex> lock(m);
    return hanging;
}

void release() {
    std::lock_guard<std::mutex> lock(m);
    released = true;
    cv.notify_all();
}

void reset() {
    std::unique_lock<std::mutex> lock(m);
    released = true;
    cv.notify_all();
    // Callers must have left before the flag is cleared: one not yet awake would find its
    // condition false again and go back to waiting.
    cv.wait_for(lock, std::chrono::seconds(5), [] { return hanging == 0; });
    released = false;
}

}  // namespace stub_resolver

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** res) {
    using Real = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    using namespace stub_resolver;
    if (node && std::strcmp(node, kHangingHost) == 0) {
        std::unique_lock<std::mutex> lock(m);
        ++hanging;
        cv.wait(lock, [] { return released; });
        --hanging;
        cv.notify_all();
        return EAI_NONAME;
    }
    if (node && std::strcmp(node, kSlowHost) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return real("127.0.0.1", service, hints, res);
    }
    return real(node, service, hints, res);
}
