#pragma once
// A raw TCP client on 127.0.0.1 for the server's socket tests: sends bytes in pieces, reads the whole
// answer until the server closes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace tarvek::app::testing {

// How the client reaches 127.0.0.1: from an IPv4 socket, or from an IPv6 one dialling ::ffff:127.0.0.1.
enum class Dial { ipv4, ipv4_mapped };

class RawClient {
public:
    explicit RawClient(std::uint16_t port, Dial dial = Dial::ipv4)
        : fd_(::socket(dial == Dial::ipv4 ? AF_INET : AF_INET6, SOCK_STREAM, 0)) {
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (dial == Dial::ipv4) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        } else {
            sockaddr_in6 address{};
            address.sin6_family = AF_INET6;
            address.sin6_port = htons(port);
            ::inet_pton(AF_INET6, "::ffff:127.0.0.1", &address.sin6_addr);
            connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        }
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    ~RawClient() {
        if (fd_ >= 0) ::close(fd_);
    }

    bool connected() const { return connected_; }
    int fd() const { return fd_; }

    bool send(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const auto n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Everything until the server closes (or the wait runs out); reset is set when the close was a reset.
    std::string read_all(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        std::string bytes;
        const auto until = std::chrono::steady_clock::now() + wait;
        char buffer[4096];
        while (std::chrono::steady_clock::now() < until) {
            pollfd ready{.fd = fd_, .events = POLLIN, .revents = 0};
            if (::poll(&ready, 1, 50) <= 0) continue;
            const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n == 0) {
                closed_ = true;
                return bytes;
            }
            if (n < 0) {
                reset_ = true;
                closed_ = true;
                return bytes;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    }

    // Whether the server has closed within the wait, without sending anything.
    bool closed_within(std::chrono::milliseconds wait) {
        const std::string bytes = read_all(wait);
        return closed_ && bytes.empty();
    }

    void shutdown_sending() { ::shutdown(fd_, SHUT_WR); }

    bool closed() const { return closed_; }
    bool reset() const { return reset_; }

private:
    int fd_;
    bool connected_ = false;
    bool closed_ = false;
    bool reset_ = false;
};

// One request sent in pieces with a pause between them; the whole answer.
inline std::string exchange(std::uint16_t port, const std::vector<std::string>& pieces,
                            std::chrono::milliseconds pause = std::chrono::milliseconds(0)) {
    RawClient client(port);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0 && pause.count() > 0) std::this_thread::sleep_for(pause);
        client.send(pieces[i]);
    }
    return client.read_all();
}

}  // namespace tarvek::app::testing
