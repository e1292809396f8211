#pragma once
// What the head of a request says about where it comes from: a browser extension allowed to read the
// local-only routes or some other page (by its Origin), a browser at all (by its Sec-Fetch-Site) and
// which host name it was sent to (by its Host). The peer's own address and owner are the connection's
// to test.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvek::app {

struct RequestOrigin {
    enum class Kind {
        none,       // no Origin line: not sent by a page in a browser
        extension,  // one Origin, and it is one of the allowed extensions' origins
        other,      // anything else: a web address, "null", file://, an extension not allowed, an empty
                    // or odd value, two lines
    };
    Kind kind = Kind::none;
    std::string_view value;  // the allowed extension's origin as the request wrote it, trimmed, to echo
};

// The allowed extensions' origins from their setting: comma-separated, blanks around each dropped.
std::vector<std::string> parse_extension_origins(std::string_view setting);

// `allowed`: whole origins ("chrome-extension://ID"), compared without regard to ASCII case, as
// scheme and host are.
RequestOrigin request_origin(std::string_view head, std::span<const std::string> allowed);

// True when the head has a Sec-Fetch-Site line, whatever it says: a browser sent the request. A page
// cannot leave the line out or choose its value ("cross-site" for another site's image, form or
// no-cors fetch), but an extension with access to the address can ("none", "same-origin", or no line
// at all), so the line tells a browser from a program, never one extension from another.
bool sent_by_a_browser(std::string_view head);

// True when the head has exactly one Host line and it names the loopback with the given port:
// 127.0.0.1:PORT, localhost:PORT or [::1]:PORT (the name in any letter case). A page on a host name
// that resolves to 127.0.0.1 sends its own name here, so it never passes.
bool host_is_loopback(std::string_view head, std::uint16_t port);

}  // namespace tarvek::app
