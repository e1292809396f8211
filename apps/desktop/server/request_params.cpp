#include "apps/desktop/server/request_params.h"

#include <nlohmann/json.hpp>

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
    return core::sanitize_utf8(bytes);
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

std::string request_param(std::string_view body, std::string_view query, std::string_view name) {
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_object()) {
        if (const auto member = json.find(std::string(name)); member != json.end() && member->is_string())
            return member->get<std::string>();
    }
    return query_param(query, name).value_or(std::string());
}

}  // namespace tarvek::app
