#pragma once
// Reading one request of the local server: how far the bytes read so far go (a whole request, one to
// refuse, or not yet), and the request's method, target, body and head. Pure functions over bytes,
// no sockets.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvek::app {

// The most a connection reads, head and body together; what lies beyond is never looked at.
inline constexpr std::size_t max_request_bytes = 8192;

struct HttpRequest {
    std::string method;
    std::string path;   // the target before its first "?", not decoded
    std::string query;  // the target after its first "?", empty without one, not decoded
    std::string body;   // after the head's blank line: Content-Length bytes, else what came with the head
    std::string head;   // the text before the blank line
};

enum class RequestReading {
    incomplete,      // read on
    complete,        // route it
    malformed,       // 400: a NUL or a bare CR in the head, Transfer-Encoding, or a Content-Length that
                     // is not one plain decimal number
    head_too_large,  // 431: the head's blank line is not within max_request_bytes
    body_too_large,  // 413: the head plus its declared body would pass max_request_bytes
};

// How far the bytes read so far go. `ended`: the peer sends nothing more (it half-closed), so a head
// without its blank line ends with the bytes. A head is only ever routed whole: a head cut at the
// limit is refused, never read as if it were complete.
RequestReading judge_request(std::string_view bytes, bool ended);

// The request in bytes that judge_request found complete (invalid UTF-8 read as U+FFFD). Nothing when
// the request line has fewer than two pieces: such a connection gets no answer.
std::optional<HttpRequest> parse_request(std::string_view bytes);

// The values of every header line of the head named `name` (compared without regard to ASCII case),
// each trimmed of white space, in order. The request line is not a header line.
std::vector<std::string_view> header_values(std::string_view head, std::string_view name);

}  // namespace tarvek::app
