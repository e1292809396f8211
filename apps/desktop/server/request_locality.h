#pragma once
// What the head of a request says about where it comes from: a web page or a browser extension (by its
// Origin) and which host name it was sent to (by its Host). The peer's own address and owner are the
// connection's to test.

#include <cstdint>
#include <string_view>

namespace tarvek::app {

struct RequestOrigin {
    enum class Kind {
        none,       // no Origin line: not sent by a page in a browser
        extension,  // one Origin of a browser extension: chrome-extension://, moz-extension:// or
                    // safari-web-extension://, in visible ASCII without blanks
        web,        // anything else: a web address, "null", file://, an empty or odd value, two lines
    };
    Kind kind = Kind::none;
    std::string_view value;  // the extension's origin, trimmed, to echo; empty otherwise
};

RequestOrigin request_origin(std::string_view head);

// True when the head has exactly one Host line and it names the loopback with the given port:
// 127.0.0.1:PORT, localhost:PORT or [::1]:PORT (the name in any letter case). A page on a host name
// that resolves to 127.0.0.1 sends its own name here, so it never passes.
bool host_is_loopback(std::string_view head, std::uint16_t port);

}  // namespace tarvek::app
