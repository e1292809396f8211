#include "apps/desktop/server/http_request.h"

#include <charconv>

#include "core/text/unicode.h"
#include "core/text/utf8.h"

namespace tarvek::app {
namespace {

struct BodyStart {
    std::size_t head_end;
    std::size_t body_begin;
};

// The first CR LF CR LF, else the first LF LF: requests with bare line feeds have a body too.
std::optional<BodyStart> find_body_start(std::string_view text) {
    if (const auto at = text.find("\r\n\r\n"); at != std::string_view::npos) return BodyStart{at, at + 4};
    if (const auto at = text.find("\n\n"); at != std::string_view::npos) return BodyStart{at, at + 2};
    return std::nullopt;
}

bool is_ascii_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim_ascii(std::string_view text) {
    while (!text.empty() && is_ascii_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_ascii_blank(text.back())) text.remove_suffix(1);
    return text;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A Content-Length that is not a plain decimal number counts as none: nothing more is awaited.
std::size_t declared_body_length(std::string_view head) {
    const auto values = header_values(head, "content-length");
    if (values.empty()) return 0;
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(values.front().data(), values.front().data() + values.front().size(), length);
    if (error == std::errc::result_out_of_range) return max_request_bytes;
    if (error != std::errc{} || end != values.front().data() + values.front().size()) return 0;
    return length;
}

// The pieces of a line split at runs of Unicode white space.
std::vector<std::string_view> split_white_space(std::string_view line) {
    std::vector<std::string_view> pieces;
    std::size_t pos = 0;
    std::size_t piece_begin = std::string_view::npos;
    while (pos < line.size()) {
        const std::size_t at = pos;
        const auto code_point = core::decode_utf8_at(line, pos);
        if (!code_point) ++pos;  // the text is already valid UTF-8; this only guards the loop
        const bool blank = code_point && core::is_white_space(*code_point);
        if (blank && piece_begin != std::string_view::npos) {
            pieces.push_back(line.substr(piece_begin, at - piece_begin));
            piece_begin = std::string_view::npos;
        } else if (!blank && piece_begin == std::string_view::npos) {
            piece_begin = at;
        }
    }
    if (piece_begin != std::string_view::npos) pieces.push_back(line.substr(piece_begin));
    return pieces;
}

}  // namespace

std::vector<std::string_view> header_values(std::string_view head, std::string_view name) {
    std::vector<std::string_view> values;
    std::size_t line_begin = head.find('\n');
    while (line_begin != std::string_view::npos) {
        ++line_begin;
        const std::size_t line_end = head.find('\n', line_begin);
        std::string_view line = head.substr(line_begin, line_end == std::string_view::npos ? std::string_view::npos
                                                                                           : line_end - line_begin);
        if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            if (equals_ignoring_ascii_case(trim_ascii(line.substr(0, colon)), name))
                values.push_back(trim_ascii(line.substr(colon + 1)));
        }
        line_begin = line_end;
    }
    return values;
}

bool request_complete(std::string_view bytes) {
    if (bytes.size() >= max_request_bytes) return true;
    const auto start = find_body_start(bytes);
    if (!start) return false;
    const std::size_t body_length = declared_body_length(bytes.substr(0, start->head_end));
    return bytes.size() - start->body_begin >= body_length;
}

std::optional<HttpRequest> parse_request(std::string_view bytes) {
    const std::string text = core::sanitize_utf8(bytes.substr(0, max_request_bytes));
    std::string_view line = std::string_view(text).substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto pieces = split_white_space(line);
    if (pieces.size() < 2) return std::nullopt;

    HttpRequest request;
    request.method = pieces[0];
    const std::string_view target = pieces[1];
    const auto question = target.find('?');
    request.path = target.substr(0, question);
    if (question != std::string_view::npos) request.query = target.substr(question + 1);
    if (const auto start = find_body_start(text)) {
        request.head = text.substr(0, start->head_end);
        request.body = text.substr(start->body_begin);
    } else {
        request.head = text;
    }
    return request;
}

}  // namespace tarvek::app
