#pragma once
// A request's arguments as a front end hands them over: a parsed value (tests, code), or the
// request's own JSON text, which is read on the backend worker, each argument by the reader its
// command needs, so a large argument is parsed once and straight into its record. The text may hold a
// password or a vault: it lives in a secret buffer, and the strings of a parsed value are wiped before
// the value is freed.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/request_text/request_fields.h"
#include "core/secret_buffer.h"
#include "core/result.h"

namespace tarvek::backend {

class CommandPayload {
public:
    CommandPayload() : form_(nlohmann::json::object()) {}
    CommandPayload(nlohmann::json value) : form_(std::move(value)) {}  // NOLINT: implicit on purpose
    CommandPayload(std::nullptr_t) : form_(nlohmann::json(nullptr)) {}  // NOLINT

    // A whole message {"cmd": …, "args": …} whose name and arguments the dispatcher reads; a text
    // that is no request is answered with `invalid_text`.
    static CommandPayload message(core::SecretBuffer text, std::string invalid_text);
    static CommandPayload message(std::string_view text, std::string invalid_text) {
        return message(core::SecretBuffer(text), std::move(invalid_text));
    }
    // The arguments of a request text already looked at (read_request_text).
    static CommandPayload from_text(core::SecretBuffer text, request_text::RequestFields fields, std::string invalid_text);

    CommandPayload(CommandPayload&&) = default;
    CommandPayload& operator=(CommandPayload&& other) noexcept;
    ~CommandPayload();

    bool unread_message() const;
    // The message's text, for the dispatcher to read; the payload is empty afterwards.
    core::SecretBuffer release_message();
    // The error text for a request that turns out not to be JSON after all.
    const std::string& invalid_text() const { return invalid_text_; }

    // The arguments as one parsed value, parsed at most once. Fails (with invalid_text) when the
    // request's text is not JSON.
    AppResult<const nlohmann::json*> value() const;
    // The JSON text of one argument whose syntax the first look left unchecked, or of any argument;
    // nothing for a payload that is not text or has no such member.
    const request_text::ArgumentMember* member(std::string_view key) const;
    std::string_view text_of(const request_text::ArgumentMember& member) const;
    // Checks every unchecked argument except `read_key`, which the command reads itself. False when
    // one is not JSON, so the request must be refused with invalid_text.
    bool check_unread(std::string_view read_key) const;

private:
    struct Text {
        core::SecretBuffer text;
        std::optional<request_text::RequestFields> fields;  // nothing until the message has been looked at
    };

    explicit CommandPayload(Text text, std::string invalid_text)
        : form_(std::move(text)), invalid_text_(std::move(invalid_text)) {}
    void wipe_values() noexcept;

    std::variant<nlohmann::json, Text> form_;
    std::string invalid_text_;
    mutable std::optional<nlohmann::json> parsed_;
};

// The result of reading one request text.
struct ReadRequest {
    std::string name;
    request_text::IdKind id_kind = request_text::IdKind::absent;
    std::string id;  // the id's text, as it stands in the request (string, number or null only)
    CommandPayload args;
};

enum class RequestTextError { not_an_object, no_command };

struct RequestTextFailure {
    RequestTextError error;
    request_text::IdKind id_kind = request_text::IdKind::absent;
    std::string id;
};

// Reads the name, id and arguments of a request text; `invalid_text` answers it later if one of
// its large arguments turns out not to be JSON.
core::Result<ReadRequest, RequestTextFailure> read_request_text(core::SecretBuffer text, std::string invalid_text);

// Argument keys whose values are only measured at first and read straight from the text.
std::span<const std::string_view> text_read_keys();

}  // namespace tarvek::backend
