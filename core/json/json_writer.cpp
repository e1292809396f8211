#include "core/json/json_writer.h"

#include <charconv>

#include "core/text/utf8.h"

namespace tarvek::core {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

bool needs_care(unsigned char c) { return c == '"' || c == '\\' || c < 0x20 || c >= 0x80; }

void append_escape(std::string& out, unsigned char c) {
    switch (c) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\b': out += "\\b"; return;
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\f': out += "\\f"; return;
        case '\r': out += "\\r"; return;
        default:
            out += "\\u00";
            out += hex_digits[c >> 4];
            out += hex_digits[c & 0x0F];
    }
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t run = pos;
        while (run < text.size() && !needs_care(static_cast<unsigned char>(text[run]))) ++run;
        out.append(text.data() + pos, run - pos);
        pos = run;
        if (pos >= text.size()) break;
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c < 0x80) {
            append_escape(out, c);
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        if (decode_utf8_at(text, pos)) {
            out.append(text.data() + start, pos - start);
        } else {
            out += "\xEF\xBF\xBD";  // U+FFFD for one bad byte
            ++pos;
        }
    }
    out += '"';
}

void append_json_unsigned(std::string& out, std::uint64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace tarvek::core
