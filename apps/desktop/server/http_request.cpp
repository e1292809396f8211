#include "apps/desktop/server/http_request.h"

#include <charconv>

#include "core/text/unicode.h"
#include "core/text/utf8.h"

namespace tarvek::app {
namespace {

struct HeadEnd {
    std::size_t head_end;    // where the head's text ends (before the line end of its last line)
    std::size_t body_begin;  // after the blank line
};

// The first blank line: a line feed followed by a line feed or by CR LF, so heads with bare line feeds
// end too. Nothing while the blank line has not arrived.
std::optional<HeadEnd> find_head_end(std::string_view bytes) {
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1)) {
        std::size_t blank = 0;
        if (bytes.substr(at + 1, 1) == "\n") blank = 2;
        else if (bytes.substr(at + 1, 2) == "\r\n") blank = 3;
        if (blank == 0) continue;
        const std::size_t head_end = at > 0 && bytes[at - 1] == '\r' ? at - 1 : at;
        return HeadEnd{head_end, at + blank};
    }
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

// A CR is only ever the first half of a line end: anything else lets two readers cut lines differently.
bool has_nul_or_bare_cr(std::string_view head) {
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (head[i] == '\0') return true;
        if (head[i] == '\r' && (i + 1 == head.size() || head[i + 1] != '\n')) return true;
    }
    return false;
}

struct DeclaredLength {
    bool valid = true;
    std::optional<std::size_t> length;  // none without a Content-Length; saturated past max_request_bytes
};

// One plain decimal Content-Length, or none. Two of them, or a body framed by Transfer-Encoding, mean
// a reader in front of us may have framed the request otherwise: refused.
DeclaredLength declared_body_length(std::string_view head) {
    if (!header_values(head, "transfer-encoding").empty()) return {.valid = false, .length = std::nullopt};
    const auto values = header_values(head, "content-length");
    if (values.empty()) return {.valid = true, .length = std::nullopt};
    if (values.size() > 1 || values.front().empty()) return {.valid = false, .length = std::nullopt};
    const std::string_view digits = values.front();
    for (const char c : digits)
        if (c < '0' || c > '9') return {.valid = false, .length = std::nullopt};
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    if (error == std::errc::result_out_of_range) return {.valid = true, .length = max_request_bytes + 1};
    return {.valid = true, .length = length};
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

RequestReading judge_request(std::string_view bytes, bool ended) {
    auto end = find_head_end(bytes);
    if (!end || end->body_begin > max_request_bytes) {
        if (bytes.size() >= max_request_bytes || (end && end->body_begin > max_request_bytes))
            return RequestReading::head_too_large;
        if (!ended) return RequestReading::incomplete;
        end = HeadEnd{bytes.size(), bytes.size()};
    }
    const std::string_view head = bytes.substr(0, end->body_begin);
    if (has_nul_or_bare_cr(head)) return RequestReading::malformed;
    const auto declared = declared_body_length(head);
    if (!declared.valid) return RequestReading::malformed;
    const std::size_t length = declared.length.value_or(0);
    if (length > max_request_bytes - end->body_begin) return RequestReading::body_too_large;
    // A body cut short by a half-close is what the peer sent; its JSON then does not parse.
    if (ended || bytes.size() - end->body_begin >= length) return RequestReading::complete;
    return RequestReading::incomplete;
}

std::optional<HttpRequest> parse_request(std::string_view bytes) {
    bytes = bytes.substr(0, max_request_bytes);
    const auto end = find_head_end(bytes).value_or(HeadEnd{bytes.size(), bytes.size()});
    std::string head = core::sanitize_utf8(bytes.substr(0, end.head_end));
    std::string_view line = std::string_view(head).substr(0, head.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto pieces = split_white_space(line);
    if (pieces.size() < 2) return std::nullopt;

    HttpRequest request;
    request.method = pieces[0];
    const std::string_view target = pieces[1];
    const auto question = target.find('?');
    request.path = target.substr(0, question);
    if (question != std::string_view::npos) request.query = target.substr(question + 1);
    std::string_view body = bytes.substr(end.body_begin);
    if (const auto declared = declared_body_length(bytes.substr(0, end.body_begin)); declared.length)
        body = body.substr(0, *declared.length);
    request.body = core::sanitize_utf8(body);
    request.head = std::move(head);  // one copy of the head: its request line may carry a secret
    return request;
}

}  // namespace tarvek::app
