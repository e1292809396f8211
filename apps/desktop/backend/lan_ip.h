#pragma once
// The computer's LAN address: the local address the system would use to reach a public host.

#include <string>
#include <string_view>

namespace tarvek::backend {

// Any fixed routable public IPv4 address serves: a UDP connect sends no packet, it only makes the
// system pick the route and with it the local address.
inline constexpr std::string_view default_lan_probe_address = "8.8.8.8";

// Dotted decimal IPv4 text, or "127.0.0.1" when no socket, no route or no local address is had
// (also when probe_address is not an IPv4 address).
std::string get_local_lan_ip(std::string_view probe_address = default_lan_probe_address);

}  // namespace tarvek::backend
