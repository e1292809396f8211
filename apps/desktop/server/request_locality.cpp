#include "apps/desktop/server/request_locality.h"

#include <array>
#include <string>

#include "apps/desktop/server/http_request.h"
#include "core/text/unicode.h"

namespace tarvek::app {
namespace {

constexpr std::array<std::string_view, 3> extension_schemes = {"chrome-extension://", "moz-extension://",
                                                               "safari-web-extension://"};

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && core::ascii_lower(text.substr(0, prefix.size())) == prefix;
}

// An origin goes back out in a header line: visible ASCII only, so nothing it holds can end that line.
bool is_visible_ascii(std::string_view text) {
    for (const char c : text)
        if (c <= ' ' || c > '~') return false;
    return true;
}

}  // namespace

RequestOrigin request_origin(std::string_view head) {
    const auto values = header_values(head, "origin");
    if (values.empty()) return {};
    if (values.size() > 1) return {.kind = RequestOrigin::Kind::web, .value = {}};
    const std::string_view origin = core::trim_white_space(values.front());
    for (const auto scheme : extension_schemes) {
        if (starts_with_ignoring_ascii_case(origin, scheme) && origin.size() > scheme.size() && is_visible_ascii(origin))
            return {.kind = RequestOrigin::Kind::extension, .value = origin};
    }
    return {.kind = RequestOrigin::Kind::web, .value = {}};
}

bool host_is_loopback(std::string_view head, std::uint16_t port) {
    const auto values = header_values(head, "host");
    if (values.size() != 1) return false;
    const std::string host = core::ascii_lower(core::trim_white_space(values.front()));
    // Appended, not ":" + text: GCC 12 at -O3 misreads that as an overlapping copy.
    std::string suffix = ":";
    suffix += std::to_string(port);
    for (const std::string_view name : {"127.0.0.1", "localhost", "[::1]"})
        if (host == std::string(name) + suffix) return true;
    return false;
}

}  // namespace tarvek::app
