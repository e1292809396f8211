/*
 * Finds the machine's LAN address by binding a UDP socket to the wildcard address, connecting it
 * to the probe and reading back the local address the kernel chose. Whichever step fails, the
 * caller gets the loopback text, so there is no error to handle.
 */
#include "apps/desktop/backend/lan_ip.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvek::backend {

namespace {

constexpr const char* fallback_address = "127.0.0.1";
constexpr std::uint16_t probe_port = 80;

// Closes the descriptor on every return path after the socket is made. Copying is deleted because
// two owners would close the same number twice, perhaps after it was reused.
class SocketCloser {
public:
    explicit SocketCloser(int fd) : fd_(fd) {}
    SocketCloser(const SocketCloser&) = delete;
    SocketCloser& operator=(const SocketCloser&) = delete;
    ~SocketCloser() { ::close(fd_); }

private:
    int fd_;
};

}  // namespace

std::string get_local_lan_ip(std::string_view probe_address) {
    sockaddr_in probe{};
    probe.sin_family = AF_INET;
    probe.sin_port = htons(probe_port);
    // inet_pton needs a terminated string, which a string_view does not promise.
    const std::string probe_text(probe_address);
    if (::inet_pton(AF_INET, probe_text.c_str(), &probe.sin_addr) != 1) return fallback_address;

    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fallback_address;
    SocketCloser closer(fd);

    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = 0;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) return fallback_address;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&probe), sizeof probe) != 0) return fallback_address;

    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET)
        return fallback_address;
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text) == nullptr) return fallback_address;
    return text;
}

}  // namespace tarvek::backend
