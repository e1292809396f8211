#include "core/json/json_writer.h"

#include <algorithm>
#include <charconv>

#include "core/json/json_scanner.h"
#include "core/text/utf8.h"
#include "core/wiping_buffer.h"

namespace tarvek::core {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";
// The longest form of one input byte: "\u00xx".
constexpr std::size_t longest_escape = 6;

template <class Out>
void append_escape(Out& out, unsigned char c) {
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

// The room out needs for `more` bytes, or 0 when it has it already.
template <class Out>
std::size_t json_room_wanted(const Out& out, std::size_t more) {
    const std::size_t need = out.size() + more + json_spare_room;
    if (need <= out.capacity()) return 0;
    return std::max(need, out.capacity() * 2);
}

}  // namespace

void reserve_json_room(std::string& out, std::size_t more) {
    if (const std::size_t wanted = json_room_wanted(out, more)) reserve_wiping(out, wanted);
}

// A SecretBuffer wipes the room it outgrows.
void reserve_json_room(SecretBuffer& out, std::size_t more) {
    if (const std::size_t wanted = json_room_wanted(out, more)) out.reserve(wanted);
}

template <class Out>
void append_json_string(Out& out, std::string_view text) {
    // Room for the text as it is and both quotes; each escape below renews it for what is left, so
    // the plain runs and UTF-8 sequences never make the buffer grow.
    reserve_json_room(out, text.size() + 2);
    out += '"';
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t run = json_plain_run(text.substr(pos));
        out.append(text.substr(pos, run));
        pos += run;
        if (pos >= text.size()) break;
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c >= 0x80) {
            const std::size_t start = pos;
            if (decode_utf8_at(text, pos)) {
                out.append(text.substr(start, pos - start));
                continue;
            }
        }
        reserve_json_room(out, text.size() - pos + longest_escape + 1);
        if (c < 0x80)
            append_escape(out, c);
        else
            out += "\xEF\xBF\xBD";  // U+FFFD for one bad byte
        ++pos;
    }
    out += '"';
}

template <class Out>
void append_json_unsigned(Out& out, std::uint64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(std::string_view(buffer, result.ptr));
}

template void append_json_string(std::string&, std::string_view);
template void append_json_string(SecretBuffer&, std::string_view);
template void append_json_unsigned(std::string&, std::uint64_t);
template void append_json_unsigned(SecretBuffer&, std::uint64_t);

}  // namespace tarvek::core
