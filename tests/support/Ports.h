// Ports of 127.0.0.1 for network tests: bound, and listening or not. A port
// that is not listening refuses connections at once. Each is held until
// destroyed, so no other test takes it meanwhile.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace testing_support {

class LoopbackPort {
public:
    explicit LoopbackPort(bool listening) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        if (listening) ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~LoopbackPort() { ::close(fd_); }
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port) + "/api/"; }
    int port = 0;

private:
    int fd_ = -1;
};

// Connections to it are refused at once.
struct RefusingPort : LoopbackPort {
    RefusingPort() : LoopbackPort(false) {}
};

// Accepts connections, for a probe that succeeds.
struct ListeningPort : LoopbackPort {
    ListeningPort() : LoopbackPort(true) {}
};

}  // namespace testing_support
