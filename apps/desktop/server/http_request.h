#pragma once
// Reading one request of the local server: when the bytes read so far hold a whole request, and the
// request's method, target, body and head. Pure functions over bytes, no sockets.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvek::app {

// The most a connection reads; what lies beyond is never looked at.
inline constexpr std::size_t max_request_bytes = 8192;

struct HttpRequest {
    std::string method;
    std::string path;   // the target before its first "?", not decoded
    std::string query;  // the target after its first "?", empty without one, not decoded
    std::string body;   // after the first CR LF CR LF, else after the first LF LF, else empty
    std::string head;   // the text before that separator (the whole text without one)
};

// Whether a read can stop: the head's blank line has arrived and, when the head gives a
// Content-Length, that many body bytes after it; or max_request_bytes are in.
bool request_complete(std::string_view bytes);

// The request in bytes (invalid UTF-8 read as U+FFFD). Nothing when the request line has fewer than
// two pieces: such a connection gets no answer.
std::optional<HttpRequest> parse_request(std::string_view bytes);

// The values of every header line of the head named `name` (compared without regard to ASCII case),
// each trimmed of white space, in order. The request line is not a header line.
std::vector<std::string_view> header_values(std::string_view head, std::string_view name);

}  // namespace tarvek::app
