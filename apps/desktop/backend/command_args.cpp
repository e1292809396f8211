/*
 * Looks up a command's arguments in its payload and words the errors for those that are missing or
 * of the wrong kind. The lookups build on value(), which finds a key in the parsed payload;
 * secret_text first tries the request's raw text and turns to text() only when that does not work.
 * Errors describe a value by its kind, and messages from the model readers pass through
 * redact_reader_message before they are shown.
 */
#include "apps/desktop/backend/command_args.h"

#include "core/json/json_scanner.h"

namespace tarvek::backend {

namespace {

// What a JSON value is, in words, without its content.
std::string_view kind_of(const nlohmann::json& value) {
    // The three number types share one word, since the user need not know how the parser stored
    // the number. The default covers the library's remaining types, binary and discarded.
    switch (value.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "booleano";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float: return "número";
        case nlohmann::json::value_t::string: return "texto";
        case nlohmann::json::value_t::array: return "lista";
        case nlohmann::json::value_t::object: return "objeto";
        default: return "valor";
    }
}

// "string \"abc\"" -> "string", "integer `5`" -> "integer"; kinds without a value stay as they are.
std::string_view kind_only(std::string_view found) {
    // The value begins at the first quote or backtick, and the space before it is cut as well: in
    // string "abc" the quote is at 7, so the first 6 characters remain.
    const auto value_start = found.find_first_of("\"`");
    if (value_start == std::string_view::npos || value_start == 0) return found;
    return found.substr(0, value_start - 1);
}

}  // namespace

std::string redact_reader_message(std::string_view message) {
    constexpr std::string_view expected = ", expected ";
    // The search runs from the end because the value itself may contain the separator: in string
    // "a, expected b", expected a boolean, a search from the front would cut inside the value.
    const auto expected_at = message.rfind(expected);
    if (expected_at == std::string_view::npos) return std::string(message);
    for (const std::string_view prefix : {std::string_view("invalid type: "), std::string_view("invalid value: ")}) {
        if (message.starts_with(prefix) && expected_at >= prefix.size()) {
            const auto found = message.substr(prefix.size(), expected_at - prefix.size());
            return std::string(prefix).append(kind_only(found)).append(message.substr(expected_at));
        }
    }
    // The whole name is dropped here, as it is the value that was sent; the list of accepted names
    // after the separator stays.
    if (message.starts_with("unknown variant ")) return "unknown variant" + std::string(message.substr(expected_at));
    return std::string(message);
}

// The reason is copied as given, so a caller must take the value out of it first, as record()
// does.
std::string CommandArgs::invalid(std::string_view key, std::string_view reason) const {
    std::string text = "Argumento inválido para o comando ";
    text.append(command_).append(": chave ").append(key).append(": ").append(reason);
    return text;
}

AppResult<const nlohmann::json*> CommandArgs::value(std::string_view key) const {
    auto payload = payload_.value();
    if (!payload) return core::make_unexpected(std::move(payload).error());
    if ((*payload)->is_object()) {
        const auto found = (*payload)->find(key);
        // The pointer leads into JSON owned by the payload, so it must not be used after the
        // payload is reassigned or destroyed.
        if (found != (*payload)->end()) return &*found;
    }
    return core::make_unexpected(invalid(key, "a chave está ausente"));
}

AppResult<std::string> CommandArgs::text(std::string_view key) const {
    auto found = value(key);
    if (!found) return core::make_unexpected(std::move(found).error());
    // Only the kind goes into the message: a 5 is reported as "número", never as the digit.
    if (!(*found)->is_string())
        return core::make_unexpected(invalid(key, "esperado texto, recebido " + std::string(kind_of(**found))));
    return (*found)->get<std::string>();
}

AppResult<core::SecretBuffer> CommandArgs::secret_text(std::string_view key) const {
    if (const request_text::ArgumentMember* member = payload_.member(key)) {
        const std::string_view encoded = payload_.text_of(*member);
        core::JsonScanner scanner(encoded);
        if (scanner.peek() == core::JsonToken::string) {
            // Decoding never more than triples a text (an invalid byte becomes U+FFFD), so the scratch
            // never grows and leaves no copy behind.
            std::string scratch;
            scratch.reserve(3 * encoded.size());
            std::string_view decoded;
            const bool read = scanner.read_string_view(scratch, decoded).has_value();
            // The secret is copied out before the scratch is wiped, because decoded may point into
            // the scratch.
            core::SecretBuffer secret(read ? decoded : std::string_view());
            core::wipe_secret(scratch.data(), scratch.size());
            if (read) return secret;
        }
    }
    // Reached for a parsed payload, a missing key, a value that is no string and a string that
    // cannot be decoded, so all of these get text()'s errors. The plain string made on this path
    // is wiped once copied.
    auto read = text(key);
    if (!read) return core::make_unexpected(std::move(read).error());
    core::SecretBuffer secret(*read);
    core::wipe_secret(read->data(), read->size());
    return secret;
}

std::string command_not_found_text(std::string_view name) {
    std::string text = "Comando não encontrado: ";
    text.append(name);
    return text;
}

}  // namespace tarvek::backend
