#include "apps/desktop/server/request_params.h"

#include <nlohmann/json.hpp>

#include "core/json/json_scanner.h"
#include "core/json/json_readers.h"
#include "core/text/hex.h"
#include "core/text/utf8.h"

namespace tarvek::app {
namespace {

// Bytes of the UTF-8 character that starts with `lead` (the query is valid UTF-8).
std::size_t character_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

std::string decode_form_value(std::string_view value) {
    std::string bytes;
    bytes.reserve(value.size());
    std::size_t pos = 0;
    while (pos < value.size()) {
        const char c = value[pos];
        if (c == '+') {
            bytes.push_back(' ');
            ++pos;
        } else if (c == '%') {
            // Up to two characters follow; they make a byte only when each is a hex digit.
            ++pos;
            int byte = 0;
            bool all_hex = true;
            std::size_t taken = 0;
            while (taken < 2 && pos < value.size()) {
                const int digit = core::hex_digit_value(value[pos]);
                if (digit < 0) all_hex = false;
                byte = byte * 16 + (digit < 0 ? 0 : digit);
                pos += character_length(static_cast<unsigned char>(value[pos]));
                ++taken;
            }
            if (taken > 0 && all_hex) bytes.push_back(static_cast<char>(byte));
        } else {
            bytes.push_back(c);
            ++pos;
        }
    }
    std::string text = core::sanitize_utf8(bytes);
    core::wipe_secret(bytes.data(), bytes.size());
    return text;
}

enum class BodyMember { string, other };

// Reads the body as a JSON object and puts its member `name` in `out` when the last member of that name
// is a string, without building a tree: nothing when the scanner refuses the body, `other` when it
// holds no such member.
std::optional<BodyMember> read_body_member(std::string_view body, std::string_view name, core::SecretBuffer& out) {
    core::JsonScanner scanner(body);
    const core::JsonToken first = scanner.peek();
    // Any other value, or none, is no object to either reader; a byte no value starts with may be
    // a byte-order mark, which the full parser skips.
    if (first == core::JsonToken::invalid) return std::nullopt;
    if (first != core::JsonToken::object) return BodyMember::other;
    if (!scanner.begin_object()) return std::nullopt;
    BodyMember found = BodyMember::other;
    std::string key;
    // Decoding never more than triples a text, so the scratch never grows and leaves no copy behind.
    std::string scratch;
    scratch.reserve(3 * body.size());
    for (;;) {
        const auto more = scanner.next_key(key);
        if (!more) return std::nullopt;
        if (!*more) break;
        if (key == name && scanner.peek() == core::JsonToken::string) {
            std::string_view value;
            if (!scanner.read_string_view(scratch, value)) return std::nullopt;
            out.clear();
            out.append(value);
            core::wipe_secret(scratch.data(), scratch.size());
            found = BodyMember::string;
        } else {
            if (key == name) found = BodyMember::other;  // the last member of the name decides
            if (!scanner.skip_value()) return std::nullopt;
        }
    }
    if (!scanner.finish()) return std::nullopt;
    return found;
}

// What the body's member is as the full parser reads it, for a body the scanner refuses (nesting past
// its limit, a byte-order mark): its strings are wiped before the tree is freed.
BodyMember parse_body_member(std::string_view body, std::string_view name, core::SecretBuffer& out) {
    auto json = nlohmann::json::parse(body, nullptr, false);
    const core::WipeJsonStrings wipe(json);
    if (!json.is_object()) return BodyMember::other;
    const auto member = json.find(std::string(name));
    if (member == json.end() || !member->is_string()) return BodyMember::other;
    out.append(member->get_ref<const std::string&>());
    return BodyMember::string;
}

}  // namespace

std::optional<std::string> query_param(std::string_view query, std::string_view name) {
    std::size_t piece_begin = 0;
    while (piece_begin <= query.size()) {
        const std::size_t piece_end = std::min(query.find('&', piece_begin), query.size());
        const std::string_view piece = query.substr(piece_begin, piece_end - piece_begin);
        if (const auto equals = piece.find('='); equals != std::string_view::npos && piece.substr(0, equals) == name)
            return decode_form_value(piece.substr(equals + 1));
        piece_begin = piece_end + 1;
    }
    return std::nullopt;
}

core::SecretBuffer secret_request_param(std::string_view body, std::string_view query, std::string_view name) {
    core::SecretBuffer value;
    auto member = read_body_member(body, name, value);
    if (!member) member = parse_body_member(body, name, value);
    if (*member == BodyMember::string) return value;
    value.clear();
    if (auto decoded = query_param(query, name)) {
        value.append(*decoded);
        core::wipe_secret(decoded->data(), decoded->size());
    }
    return value;
}

std::string request_param(std::string_view body, std::string_view query, std::string_view name) {
    return std::string(secret_request_param(body, query, name).view());
}

}  // namespace tarvek::app
