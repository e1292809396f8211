#include "apps/desktop/server/local_peer.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace tarvek::app {
namespace {

namespace asio = boost::asio;

struct DiagRequest {
    nlmsghdr header;
    inet_diag_req_v2 body;
};

class NetlinkSocket {
public:
    NetlinkSocket() : fd_(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;
    ~NetlinkSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

// The address in the 16 bytes diagnostics use: IPv4 in the first four, network order as on the wire.
void put_address(const asio::ip::address& address, __be32 (&out)[4]) {
    std::memset(out, 0, sizeof out);
    if (address.is_v4()) {
        const auto bytes = address.to_v4().to_bytes();
        std::memcpy(out, bytes.data(), bytes.size());
    } else {
        const auto bytes = address.to_v6().to_bytes();
        std::memcpy(out, bytes.data(), bytes.size());
    }
}

// The peer's socket is the one whose own end is `peer` and whose far end is `local`.
DiagRequest owner_request(const asio::ip::tcp::endpoint& local, const asio::ip::tcp::endpoint& peer) {
    DiagRequest request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.body.sdiag_family = peer.address().is_v4() ? AF_INET : AF_INET6;
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = ~0U;
    request.body.id.idiag_sport = htons(peer.port());
    request.body.id.idiag_dport = htons(local.port());
    put_address(peer.address(), request.body.id.idiag_src);
    put_address(local.address(), request.body.id.idiag_dst);
    request.body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    return request;
}

// A v4-mapped IPv6 address is looked up as the IPv4 address it carries.
asio::ip::tcp::endpoint unmapped(const asio::ip::tcp::endpoint& endpoint) {
    const auto address = endpoint.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return {asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()), endpoint.port()};
    return endpoint;
}

}  // namespace

bool is_loopback_address(const asio::ip::address& address) {
    if (address.is_v4()) return address.to_v4().is_loopback();
    const auto v6 = address.to_v6();
    if (v6.is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).is_loopback();
    return v6.is_loopback();
}

bool peer_is_same_user(const asio::ip::tcp::endpoint& local_end, const asio::ip::tcp::endpoint& peer_end) {
    const auto local = unmapped(local_end);
    const auto peer = unmapped(peer_end);
    if (local.address().is_v4() != peer.address().is_v4()) return false;
    const NetlinkSocket netlink;
    if (netlink.fd() < 0) return false;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    const DiagRequest request = owner_request(local, peer);
    if (::sendto(netlink.fd(), &request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) !=
        static_cast<ssize_t>(sizeof request))
        return false;

    alignas(nlmsghdr) std::array<char, 8192> answer;
    const ssize_t received = ::recv(netlink.fd(), answer.data(), answer.size(), 0);
    if (received <= 0) return false;
    int left = static_cast<int>(received);
    for (auto* header = reinterpret_cast<nlmsghdr*>(answer.data()); NLMSG_OK(header, left);
         header = NLMSG_NEXT(header, left)) {
        if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY) return false;  // NLMSG_ERROR: no such socket, or refused
        if (header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) return false;
        const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
        // The kernel matched on the four values; a socket of another pair never answers for this one.
        if (found->id.idiag_sport != request.body.id.idiag_sport || found->id.idiag_dport != request.body.id.idiag_dport ||
            std::memcmp(found->id.idiag_src, request.body.id.idiag_src, sizeof found->id.idiag_src) != 0 ||
            std::memcmp(found->id.idiag_dst, request.body.id.idiag_dst, sizeof found->id.idiag_dst) != 0)
            return false;
        return found->idiag_uid == ::geteuid();
    }
    return false;
}

}  // namespace tarvek::app
