#include "apps/desktop/server/local_peer.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace tarvek::app {
namespace {

namespace asio = boost::asio;

struct DiagRequest {
    nlmsghdr header;
    inet_diag_req_v2 body;
};

// A diagnostics socket per thread, kept open: opening one costs more than the lookup itself. After any
// answer out of the ordinary it is opened afresh, so nothing left unread can answer a later lookup.
class NetlinkSocket {
public:
    NetlinkSocket() = default;
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;
    ~NetlinkSocket() { reset(); }

    int fd() {
        if (fd_ < 0) fd_ = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
        return fd_;
    }
    std::uint32_t next_sequence() { return ++sequence_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    std::uint32_t sequence_ = 0;
};

NetlinkSocket& thread_netlink() {
    thread_local NetlinkSocket netlink;
    return netlink;
}

// The address in the 16 bytes diagnostics use, network order as on the wire: IPv4 in the first four
// for an IPv4 socket, ::ffff:a.b.c.d for an IPv6 socket that dialled an IPv4 address.
void put_address(const asio::ip::address& address, int family, __be32 (&out)[4]) {
    std::memset(out, 0, sizeof out);
    if (address.is_v6()) {
        const auto bytes = address.to_v6().to_bytes();
        std::memcpy(out, bytes.data(), bytes.size());
    } else if (family == AF_INET6) {
        const auto bytes = asio::ip::make_address_v6(asio::ip::v4_mapped, address.to_v4()).to_bytes();
        std::memcpy(out, bytes.data(), bytes.size());
    } else {
        const auto bytes = address.to_v4().to_bytes();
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
    put_address(peer.address(), request.body.sdiag_family, request.body.id.idiag_src);
    put_address(local.address(), request.body.sdiag_family, request.body.id.idiag_dst);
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

namespace {

// Whether the record the kernel answered is the socket whose own end is `peer` and far end `local`.
bool same_pair(const inet_diag_msg& found, const asio::ip::tcp::endpoint& local, const asio::ip::tcp::endpoint& peer) {
    __be32 source[4];
    __be32 destination[4];
    // An IPv6 socket holding an IPv4 connection reports its addresses in their mapped form.
    put_address(peer.address(), found.idiag_family, source);
    put_address(local.address(), found.idiag_family, destination);
    return (found.idiag_family == AF_INET || found.idiag_family == AF_INET6) && found.id.idiag_sport == htons(peer.port()) &&
           found.id.idiag_dport == htons(local.port()) && std::memcmp(found.id.idiag_src, source, sizeof source) == 0 &&
           std::memcmp(found.id.idiag_dst, destination, sizeof destination) == 0;
}

struct SocketOwner {
    uid_t uid = 0;
    bool held = false;  // established and open in some process
};

// The owner of the socket the request names, or nothing.
std::optional<SocketOwner> ask_owner(NetlinkSocket& netlink, const DiagRequest& request, const asio::ip::tcp::endpoint& local,
                                     const asio::ip::tcp::endpoint& peer) {
    const int fd = netlink.fd();
    if (fd < 0) return std::nullopt;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd, &request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) !=
        static_cast<ssize_t>(sizeof request))
        return std::nullopt;
    alignas(nlmsghdr) std::array<char, 8192> answer;
    const ssize_t received = ::recv(fd, answer.data(), answer.size(), 0);
    if (received <= 0) return std::nullopt;
    const auto* header = reinterpret_cast<const nlmsghdr*>(answer.data());
    // One answer per request: the socket's record, or NLMSG_ERROR when no socket matches.
    if (!NLMSG_OK(header, static_cast<int>(received)) || header->nlmsg_seq != request.header.nlmsg_seq ||
        header->nlmsg_type != SOCK_DIAG_BY_FAMILY || header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
        return std::nullopt;
    const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
    // The kernel matched on the four values; a socket of another pair never answers for this one.
    if (!same_pair(*found, local, peer)) return std::nullopt;
    // A socket no process holds (closed, or left as a time-wait entry) has no inode, and the kernel
    // reports root as its owner: it speaks for nobody. One that has only shut its sending side after
    // its request (FIN-WAIT-1 or 2) is still its process's, and waits for the answer.
    const bool open_state = found->idiag_state == TCP_ESTABLISHED || found->idiag_state == TCP_FIN_WAIT1 ||
                            found->idiag_state == TCP_FIN_WAIT2;
    return SocketOwner{.uid = found->idiag_uid, .held = open_state && found->idiag_inode != 0};
}

}  // namespace

bool peer_is_same_user(const asio::ip::tcp::endpoint& local_end, const asio::ip::tcp::endpoint& peer_end) {
    const auto local = unmapped(local_end);
    const auto peer = unmapped(peer_end);
    if (local.address().is_v4() != peer.address().is_v4()) return false;
    NetlinkSocket& netlink = thread_netlink();
    DiagRequest request = owner_request(local, peer);
    request.header.nlmsg_seq = netlink.next_sequence();
    const auto owner = ask_owner(netlink, request, local, peer);
    if (!owner) {
        netlink.reset();
        return false;
    }
    return owner->held && owner->uid == ::geteuid();
}

}  // namespace tarvek::app
