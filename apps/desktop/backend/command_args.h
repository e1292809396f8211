#pragma once
// Reading one command's arguments from its JSON payload. Every failure is a text that names the
// argument key and the command and gives the reason; it never repeats the argument's value.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/command_payload.h"
#include "core/json/json_error.h"
#include "core/result.h"
#include "core/secret_buffer.h"

namespace tarvek::backend {

// A model reader's message with the offending value left out ("invalid type: string \"…\", expected u32"
// becomes "invalid type: string, expected u32"): the value may be a secret from the vault.
std::string redact_reader_message(std::string_view message);

class CommandArgs {
public:
    CommandArgs(const CommandPayload& payload, std::string_view command) : payload_(payload), command_(command) {}

    // The JSON value under key; fails when the payload is not an object or the key is missing.
    AppResult<const nlohmann::json*> value(std::string_view key) const;

    // A JSON string; nothing else is accepted, not even null.
    AppResult<std::string> text(std::string_view key) const;
    // The same for a secret (a master password): read straight from the request's text into a secret
    // buffer when the payload is text, so no parsed copy of it is ever made; the same errors as text.
    AppResult<core::SecretBuffer> secret_text(std::string_view key) const;

    // A value read by one of the model's readers (json -> Result<T, JsonError>).
    template <class Reader>
    auto record(std::string_view key, Reader reader) const
        -> AppResult<std::decay_t<decltype(reader(std::declval<const nlohmann::json&>()).value())>> {
        auto found = value(key);
        if (!found) return core::make_unexpected(std::move(found).error());
        auto read = reader(**found);
        if (!read) return core::make_unexpected(invalid(key, redact_reader_message(core::json_error_text(read.error()))));
        return std::move(read).value();
    }

    // The same, read straight from the request's text by `text_reader` when the payload is text;
    // where that reader refuses, `value_reader` over the parsed value gives the answer, so the
    // result and every error are those of the value reader.
    template <class TextReader, class ValueReader>
    auto text_record(std::string_view key, TextReader text_reader, ValueReader value_reader) const
        -> decltype(record(key, value_reader)) {
        if (const request_text::ArgumentMember* member = payload_.member(key)) {
            auto read = text_reader(payload_.text_of(*member));
            if (read) return std::move(read).value();
        }
        return record(key, value_reader);
    }

    std::string invalid(std::string_view key, std::string_view reason) const;

private:
    const CommandPayload& payload_;
    std::string_view command_;
};

// The text for a name that is no command.
std::string command_not_found_text(std::string_view name);

}  // namespace tarvek::backend
