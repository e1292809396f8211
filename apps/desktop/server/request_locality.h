#pragma once
// What the head of a request says about where it comes from: a web page (by its Origin) and which
// host name it was sent to (by its Host). The peer's own address is the connection's to test.

#include <cstdint>
#include <string_view>

namespace tarvek::app {

// True when the head has no Origin line, or only Origin values (trimmed) of a browser extension:
// chrome-extension://, moz-extension:// or safari-web-extension://. "null", file:// and any web
// address mean a page made the request.
bool origin_is_local(std::string_view head);

// True when the head has exactly one Host line and it names the loopback with the given port:
// 127.0.0.1:PORT, localhost:PORT or [::1]:PORT (the name in any letter case). A page on a host name
// that resolves to 127.0.0.1 sends its own name here, so it never passes.
bool host_is_loopback(std::string_view head, std::uint16_t port);

}  // namespace tarvek::app
