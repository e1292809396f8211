/*
 * Reads named arguments out of a command's JSON payload and words the errors for those that do not
 * fit. text() finds the key through value() and then checks its type; both build their messages
 * with invalid(), so a refusal names the command, the key and the reason, and at most the kind of
 * the value, not its content.
 */
#include "apps/desktop/lib/command_args.h"

namespace tarvek::app {

namespace {

// What a JSON value is, in words, without its content.
std::string_view kind_of(const nlohmann::json& value) {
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

}  // namespace

std::string CommandArgs::invalid(std::string_view key, std::string_view reason) const {
    std::string text = "Argumento inválido para o comando ";
    text.append(command_).append(": chave ").append(key).append(": ").append(reason);
    return text;
}

// The result points into payload_, so it must not be used after that is gone. A payload that is
// not an object, such as [1,2], is reported as a missing key, while a key that holds null counts
// as found.
ArgResult<const nlohmann::json*> CommandArgs::value(std::string_view key) const {
    if (payload_.is_object()) {
        const auto found = payload_.find(key);
        if (found != payload_.end()) return &*found;
    }
    return core::make_unexpected(invalid(key, "a chave está ausente"));
}

ArgResult<std::string> CommandArgs::text(std::string_view key) const {
    auto found = value(key);
    if (!found) return core::make_unexpected(std::move(found).error());
    if (!(*found)->is_string())
        return core::make_unexpected(invalid(key, "esperado texto, recebido " + std::string(kind_of(**found))));
    return (*found)->get<std::string>();
}

std::string command_not_found_text(std::string_view name) {
    std::string text = "Comando não encontrado: ";
    text.append(name);
    return text;
}

}  // namespace tarvek::app
