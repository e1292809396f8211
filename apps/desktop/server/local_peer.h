#pragma once
// Who is at the other end of a connection: the computer itself (a loopback address), and, for a
// loopback peer, whether its socket belongs to this program's own user account. Every other account
// on the computer, and a container sharing its network, reach 127.0.0.1 too.

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace tarvek::app {

// Whether an address is the computer's own: 127.0.0.0/8, ::1 or ::ffff:127.x.y.z.
bool is_loopback_address(const boost::asio::ip::address& address);

// Whether the socket at the peer's end of the connection (`local` being this end) is owned by the
// user this process runs as, asked of the kernel's socket diagnostics (NETLINK_SOCK_DIAG, matched on
// both addresses and ports; an IPv6 socket that dialled ::ffff:a.b.c.d matches its IPv4 connection).
// Only a socket that a process still holds counts, established or half-closed after its request
// (FIN-WAIT-1 or 2): a closed one, a time-wait entry, a lookup that fails or finds no such socket are
// all false. Asked once, when the connection is accepted.
bool peer_is_same_user(const boost::asio::ip::tcp::endpoint& local, const boost::asio::ip::tcp::endpoint& peer);

}  // namespace tarvek::app
