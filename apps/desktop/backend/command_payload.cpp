/*
 * Splits a request's text into id, command name and arguments, and holds the arguments in one of
 * two forms: a parsed JSON value, or the raw text with the places of its fields. read_request_text
 * tries a quick scan first and hands the text to the full parser if the scan refuses it. In the
 * text form, value() parses the arguments on first use, while member() and text_of() give a reader
 * one argument's raw text without that parse. Parsed strings are wiped when the payload is
 * destroyed or overwritten.
 */
#include "apps/desktop/backend/command_payload.h"

#include <array>

#include "core/json/json_readers.h"

namespace tarvek::backend {

using request_text::ArgumentMember;
using request_text::IdKind;
using request_text::RequestFields;

namespace {

using nlohmann::json;

// save_vault's vault: the one argument large enough to be worth reading straight from the text.
constexpr std::array<std::string_view, 1> text_read_key_list{"vault"};

// Booleans, arrays and objects count as other; for that kind the id's text is not kept.
IdKind kind_of_id(const json& id) {
    if (id.is_string()) return IdKind::text;
    if (id.is_number()) return IdKind::number;
    if (id.is_null()) return IdKind::null;
    return IdKind::other;
}

// The full parser's reading, for texts the first look leaves to it.
core::Result<ReadRequest, RequestTextFailure> read_parsed_request(std::string_view text) {
    // With exceptions switched off, malformed text yields a discarded value, which the check below
    // turns into an error.
    json value = json::parse(text, nullptr, false);
    // Declared after value and so destroyed before it, this wipes the strings on every return
    // while they still exist. Arguments moved into the result are no longer part of value by then.
    const core::WipeJsonStrings wipe_later(value);
    if (value.is_discarded() || !value.is_object()) return core::make_unexpected(RequestTextFailure{RequestTextError::not_an_object, IdKind::absent, {}});
    ReadRequest read;
    if (const auto id = value.find("id"); id != value.end()) {
        read.id_kind = kind_of_id(*id);
        // The id is kept as JSON text, so a string id keeps its quotes. The replace handler
        // matters for invalid UTF-8, on which dump would otherwise throw.
        if (read.id_kind != IdKind::other) read.id = id->dump(-1, ' ', false, json::error_handler_t::replace);
    }
    const auto cmd = value.find("cmd");
    if (cmd == value.end() || !cmd->is_string())
        return core::make_unexpected(RequestTextFailure{RequestTextError::no_command, read.id_kind, std::move(read.id)});
    read.name = cmd->get<std::string>();
    if (const auto args = value.find("args"); args != value.end()) read.args = CommandPayload(std::move(*args));
    return read;
}

}  // namespace

std::span<const std::string_view> text_read_keys() { return text_read_key_list; }

// The empty fields mark a text that has not been scanned yet, which is what unread_message() tests
// for.
CommandPayload CommandPayload::message(core::SecretBuffer text, std::string invalid_text) {
    return CommandPayload(Text{std::move(text), std::nullopt}, std::move(invalid_text));
}

CommandPayload CommandPayload::from_text(core::SecretBuffer text, RequestFields fields, std::string invalid_text) {
    return CommandPayload(Text{std::move(text), std::move(fields)}, std::move(invalid_text));
}

void CommandPayload::wipe_values() noexcept {
    if (auto* value = std::get_if<json>(&form_)) core::wipe_json_strings(*value);
    if (parsed_) core::wipe_json_strings(*parsed_);
}

CommandPayload& CommandPayload::operator=(CommandPayload&& other) noexcept {
    // Without this test, a self-move would wipe the payload's own values.
    if (this != &other) {
        // This has to come before the moves: assigning over a json value frees its strings without
        // clearing them.
        wipe_values();
        form_ = std::move(other.form_);
        invalid_text_ = std::move(other.invalid_text_);
        parsed_ = std::move(other.parsed_);
    }
    return *this;
}

CommandPayload::~CommandPayload() { wipe_values(); }

bool CommandPayload::unread_message() const {
    const auto* text = std::get_if<Text>(&form_);
    return text != nullptr && !text->fields;
}

core::SecretBuffer CommandPayload::release_message() {
    auto* text = std::get_if<Text>(&form_);
    if (text == nullptr) return {};
    core::SecretBuffer out = std::move(text->text);
    // An empty object takes the text's place, so value() still works afterwards and
    // unread_message() turns false.
    form_ = json::object();
    return out;
}

// The parsed arguments are kept in parsed_ without a lock, even though the method is const, so two
// threads must not call this on one payload at once. A failed parse is not kept; a later call
// parses again and returns the same error.
AppResult<const json*> CommandPayload::value() const {
    if (const auto* parsed = std::get_if<json>(&form_)) return parsed;
    if (!parsed_) {
        const auto& text = std::get<Text>(form_);
        // Absent arguments read as an empty object, so a lookup reports the missing key and not
        // invalid JSON.
        if (!text.fields || !text.fields->has_args) {
            parsed_ = json::object();
        } else {
            json args = json::parse(text.fields->args.of(text.text.view()), nullptr, false);
            if (args.is_discarded()) return core::make_unexpected(invalid_text_);
            parsed_ = std::move(args);
        }
    }
    return &*parsed_;
}

// Null means that the raw text cannot be used for this key, either because the payload is parsed
// or unscanned or because the key is absent. Callers then go through value().
const ArgumentMember* CommandPayload::member(std::string_view key) const {
    const auto* text = std::get_if<Text>(&form_);
    if (text == nullptr || !text->fields) return nullptr;
    for (const auto& member : text->fields->members)
        if (member.key == key) return &member;
    return nullptr;
}

std::string_view CommandPayload::text_of(const ArgumentMember& member) const {
    // std::get throws for a parsed payload, so pass only a member that this payload's member()
    // returned. The view points into the payload's text and lasts no longer than it.
    return member.value.of(std::get<Text>(form_).text.view());
}

// Looks at the arguments the scan left unchecked, skipping read_key. One malformed value is enough
// for false; a parsed or unscanned payload gives true without a check.
bool CommandPayload::check_unread(std::string_view read_key) const {
    const auto* text = std::get_if<Text>(&form_);
    if (text == nullptr || !text->fields) return true;
    for (const auto& member : text->fields->members)
        if (!member.checked && member.key != read_key && !request_text::is_json_value(member.value.of(text->text.view()))) return false;
    return true;
}

core::Result<ReadRequest, RequestTextFailure> read_request_text(core::SecretBuffer text, std::string invalid_text) {
    auto fields = request_text::scan_request_fields(text.view(), text_read_keys());
    if (!fields) return read_parsed_request(text.view());
    ReadRequest read;
    read.id_kind = fields->id_kind;
    // The id is taken before the command is tested, so that a request without a command still
    // reports its id. It must also precede the move of text below, because fields->id is looked up
    // in that text.
    if (read.id_kind != IdKind::absent && read.id_kind != IdKind::other) read.id = fields->id.of(text.view());
    if (!fields->command)
        return core::make_unexpected(RequestTextFailure{RequestTextError::no_command, read.id_kind, std::move(read.id)});
    // The name is moved out before fields itself is handed over on the next line; the other way
    // round it would be read from an object already moved from.
    read.name = std::move(*fields->command);
    read.args = CommandPayload::from_text(std::move(text), std::move(*fields), std::move(invalid_text));
    return read;
}

}  // namespace tarvek::backend
