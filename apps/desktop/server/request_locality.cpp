#include "apps/desktop/server/request_locality.h"

#include <string>

#include "apps/desktop/server/http_request.h"
#include "core/text/unicode.h"

namespace tarvek::app {
namespace {

// An origin goes back out in a header line: visible ASCII only, so nothing it holds can end that line.
bool is_visible_ascii(std::string_view text) {
    for (const char c : text)
        if (c <= ' ' || c > '~') return false;
    return true;
}

}  // namespace

std::vector<std::string> parse_extension_origins(std::string_view setting) {
    std::vector<std::string> origins;
    while (!setting.empty()) {
        const auto comma = setting.find(',');
        const std::string_view origin = core::trim_white_space(setting.substr(0, comma));
        if (!origin.empty()) origins.emplace_back(origin);
        setting = comma == std::string_view::npos ? std::string_view() : setting.substr(comma + 1);
    }
    return origins;
}

RequestOrigin request_origin(std::string_view head, std::span<const std::string> allowed) {
    const auto values = header_values(head, "origin");
    if (values.empty()) return {};
    if (values.size() > 1) return {.kind = RequestOrigin::Kind::other, .value = {}};
    const std::string_view origin = core::trim_white_space(values.front());
    if (is_visible_ascii(origin)) {
        const std::string lowered = core::ascii_lower(origin);
        for (const auto& listed : allowed)
            if (core::ascii_lower(listed) == lowered) return {.kind = RequestOrigin::Kind::extension, .value = origin};
    }
    return {.kind = RequestOrigin::Kind::other, .value = {}};
}

bool sent_by_a_browser(std::string_view head) { return !header_values(head, "sec-fetch-site").empty(); }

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
