/*
 * Turns ids, date-times and the model's enumerations into JSON and back. Strings with a fixed
 * format go through one helper that parses them, while enumerations share a reader that hands a
 * bare name or a single object member to callbacks given by each codec. Names are linked to
 * enumerators and to variant alternatives by position alone, so the name lists, the enums and
 * ItemData must keep the same order. A payload is read by jumping through a table at the name's
 * index, and written by going from the variant's index back to the name.
 */
#include "core/models/model_codecs.h"

#include <array>
#include <optional>
#include <utility>

#include "core/models/payload_json.h"

namespace tarvek::core {

namespace {

constexpr std::string_view uuid_expected = "a formatted UUID string";
constexpr std::string_view date_time_expected = "an RFC 3339 formatted date and time string";

// Exact, case-sensitive search from the front; the position found is what callers cast to an
// enumerator or use as a table index.
std::optional<std::size_t> index_of(std::span<const std::string_view> names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return i;
    }
    return std::nullopt;
}

// A string parsed by `Parse` (returning Result<T, std::string>), or the invalid-type error naming
// `expected`; a parse failure's text, after `prefix`, is the error where the string ends.
template <auto Parse, JsonReader R, class T>
JsonStatus read_parsed_string(R& reader, std::string_view expected, std::string_view prefix, T& out) {
    // Looking before reading lets a value of another kind be reported with the expected text
    // instead of a string error.
    if (reader.peek() != JsonToken::string) return make_unexpected(reader.type_error(expected));
    // Declared ahead of text and kept until Parse has run, because text may be a view into it.
    std::string scratch;
    std::string_view text;
    if (auto st = reader.read_string_view(scratch, text); !st) return st;
    auto parsed = Parse(text);
    if (!parsed) return make_unexpected(reader.error(std::string(prefix) + std::move(parsed).error()));
    // Reached only after a successful parse, so a failure leaves out as it was.
    out = *parsed;
    return {};
}

// ---- enumerations ----

// on_name(name) handles a bare name and returns an empty text on success, or the error message;
// on_member(name, reader) reads the value of a one-member object.
template <JsonReader R, class OnName, class OnMember>
JsonStatus read_variant(R& reader, OnName on_name, OnMember on_member) {
    switch (reader.peek()) {
        case JsonToken::string: {
            std::string scratch;
            std::string_view name;
            if (auto st = reader.read_string_view(scratch, name); !st) return st;
            // An empty text means success here, so a callback must never report a failure with an
            // empty message.
            if (std::string message = on_name(name); !message.empty()) return make_unexpected(reader.error(std::move(message)));
            return {};
        }
        case JsonToken::object:
            return reader.read_single_member(on_member);
        default:
            return make_unexpected(reader.variant_form_error());
    }
}

template <JsonReader R>
JsonStatus read_unit(R& reader) {
    // The value of a unit variant in object form must be null, as in {"Login":null}; anything else
    // is a type error.
    if (reader.peek() == JsonToken::null) return reader.read_null();
    return make_unexpected(reader.type_error("unit"));
}

std::string unit_where_newtype() { return invalid_type_message(found_unit_variant, "newtype variant"); }

// ---- ItemData alternatives ----

template <JsonReader R, std::size_t I>
JsonStatus read_payload(R& reader, ItemData& out) {
    // emplace discards whatever out held and starts a new alternative I, which the record reader
    // then fills in place. If reading fails, out is left holding that alternative, perhaps partly
    // filled, so callers must not use it after an error.
    auto& payload = unboxed(out.emplace<I>());
    return read_record(reader, payload_record(payload), payload);
}

template <JsonReader R, std::size_t... I>
constexpr auto payload_readers(std::index_sequence<I...>) {
    return std::array<JsonStatus (*)(R&, ItemData&), sizeof...(I)>{&read_payload<R, I>...};
}

// Its size follows ItemData, so a new alternative gets an entry by itself; its name must be added
// at the same position in item_category_names.
template <JsonReader R>
constexpr auto payload_reader_table = payload_readers<R>(std::make_index_sequence<std::variant_size_v<ItemData>>{});

}  // namespace

// ---- Uuid ----

template <JsonReader R>
JsonStatus JsonCodec<Uuid>::read(R& reader, Uuid& out) {
    return read_parsed_string<parse_uuid>(reader, uuid_expected, "UUID parsing failed: ", out);
}

template <class Out>
void JsonCodec<Uuid>::write(Out& out, const Uuid& value) {
    out += '"';
    // Written between plain quotes with no escaping, which relies on the id's text holding no
    // quote or backslash.
    append_uuid(out, value);
    out += '"';
}

// ---- DateTime ----

template <JsonReader R>
JsonStatus JsonCodec<DateTime>::read(R& reader, DateTime& out) {
    // With an empty prefix the parser's own message is the whole error text.
    return read_parsed_string<parse_rfc3339>(reader, date_time_expected, "", out);
}

template <class Out>
void JsonCodec<DateTime>::write(Out& out, const DateTime& value) {
    out += '"';
    append_rfc3339(out, value);
    out += '"';
}

// ---- ItemCategory: unit variants only ----

namespace {

std::string category_from_name(std::string_view name, ItemCategory& out) {
    const auto index = index_of(item_category_names, name);
    if (!index) return unknown_variant_message(name, item_category_names);
    // The cast is right only while item_category_names lists the names in enumerator order,
    // starting from value 0.
    out = static_cast<ItemCategory>(*index);
    return {};
}

}  // namespace

template <JsonReader R>
JsonStatus JsonCodec<ItemCategory>::read(R& reader, ItemCategory& out) {
    return read_variant(
        reader, [&](std::string_view name) { return category_from_name(name, out); },
        [&](std::string_view name, R& content) -> JsonStatus {
            // The name is checked before its value, so an unknown name is reported whatever
            // follows it. A known name sets out before the value is read, so out may have changed
            // even when read_unit then fails.
            if (std::string message = category_from_name(name, out); !message.empty()) {
                return make_unexpected(content.error(std::move(message)));
            }
            return read_unit(content);
        });
}

template <class Out>
void JsonCodec<ItemCategory>::write(Out& out, ItemCategory value) {
    out += '"';
    // Writes only the bare name, although the reader also takes the object form.
    out += item_category_name(value);
    out += '"';
}

// ---- VaultFolder: four unit variants and Custom(name) ----

namespace {

// A bare name: a built-in folder, never Custom (which needs its name).
std::string folder_from_bare_name(std::string_view name, VaultFolder& out) {
    const auto index = index_of(folder_kind_names, name);
    if (!index) return unknown_variant_message(name, folder_kind_names);
    const auto kind = static_cast<FolderKind>(*index);
    // The custom kind is in the name list, so it passes the lookup and gets its own message
    // instead of being called unknown.
    if (kind == FolderKind::custom) return unit_where_newtype();
    out = VaultFolder::builtin(kind);
    return {};
}

}  // namespace

template <JsonReader R>
JsonStatus JsonCodec<VaultFolder>::read(R& reader, VaultFolder& out) {
    return read_variant(
        reader, [&](std::string_view name) { return folder_from_bare_name(name, out); },
        [&](std::string_view name, R& content) -> JsonStatus {
            const auto index = index_of(folder_kind_names, name);
            if (!index) return make_unexpected(content.error(unknown_variant_message(name, folder_kind_names)));
            const auto kind = static_cast<FolderKind>(*index);
            // A built-in folder in object form is accepted when its value is null.
            if (kind != FolderKind::custom) {
                out = VaultFolder::builtin(kind);
                return read_unit(content);
            }
            // Sets the kind with an empty name first, then reads the string straight into
            // custom_name.
            out = VaultFolder::custom({});
            return JsonCodec<std::string>::read(content, out.custom_name);
        });
}

template <class Out>
void JsonCodec<VaultFolder>::write(Out& out, const VaultFolder& value) {
    if (value.kind != FolderKind::custom) {
        out += '"';
        out += folder_kind_names[static_cast<std::size_t>(value.kind)];
        out += '"';
        return;
    }
    // The key is spelled out here, while reading looks it up in folder_kind_names; the two
    // spellings must stay the same, or written folders can't be read back.
    out += "{\"Custom\":";
    // The name is free text, so it needs JSON escaping, unlike the fixed names above.
    append_json_string(out, value.custom_name);
    out += '}';
}

// ---- ItemData: one newtype variant per kind ----

namespace {

// Both results are errors, since a kind of item data can't stand without its payload; the lookup
// only chooses which message fits.
std::string data_bare_name(std::string_view name) {
    if (!index_of(item_category_names, name)) return unknown_variant_message(name, item_category_names);
    return unit_where_newtype();
}

}  // namespace

template <JsonReader R>
JsonStatus JsonCodec<ItemData>::read(R& reader, ItemData& out) {
    return read_variant(
        reader, [](std::string_view name) { return data_bare_name(name); },
        [&](std::string_view name, R& content) -> JsonStatus {
            const auto index = index_of(item_category_names, name);
            if (!index) return make_unexpected(content.error(unknown_variant_message(name, item_category_names)));
            // The index comes from the name list, so that list must not be longer than the reader
            // table.
            return payload_reader_table<R>[*index](content, out);
        });
}

template <class Out>
void JsonCodec<ItemData>::write(Out& out, const ItemData& value) {
    out += "{\"";
    out += item_category_names[value.index()];
    out += "\":";
    // The visitor is compiled once per alternative, and payload_record picks the field table from
    // the payload's type. The result has the form {"Login":{...}}, which the reader above accepts.
    std::visit(
        [&](const auto& alternative) {
            const auto& payload = unboxed(alternative);
            write_record(out, payload_record(payload), payload);
        },
        value);
    out += '}';
}

// The template bodies are visible only in this source file, so a codec used with another reader
// type needs its own line here, or the program won't link.
template JsonStatus JsonCodec<Uuid>::read(TextReader&, Uuid&);
template JsonStatus JsonCodec<Uuid>::read(ValueReader&, Uuid&);
template JsonStatus JsonCodec<DateTime>::read(TextReader&, DateTime&);
template JsonStatus JsonCodec<DateTime>::read(ValueReader&, DateTime&);
template JsonStatus JsonCodec<ItemCategory>::read(TextReader&, ItemCategory&);
template JsonStatus JsonCodec<ItemCategory>::read(ValueReader&, ItemCategory&);
template JsonStatus JsonCodec<VaultFolder>::read(TextReader&, VaultFolder&);
template JsonStatus JsonCodec<VaultFolder>::read(ValueReader&, VaultFolder&);
template JsonStatus JsonCodec<ItemData>::read(TextReader&, ItemData&);
template JsonStatus JsonCodec<ItemData>::read(ValueReader&, ItemData&);

// The same holds for writers: each output type needs one instantiation per codec.
template void JsonCodec<Uuid>::write(std::string&, const Uuid&);
template void JsonCodec<Uuid>::write(SecretBuffer&, const Uuid&);
template void JsonCodec<DateTime>::write(std::string&, const DateTime&);
template void JsonCodec<DateTime>::write(SecretBuffer&, const DateTime&);
template void JsonCodec<ItemCategory>::write(std::string&, ItemCategory);
template void JsonCodec<ItemCategory>::write(SecretBuffer&, ItemCategory);
template void JsonCodec<VaultFolder>::write(std::string&, const VaultFolder&);
template void JsonCodec<VaultFolder>::write(SecretBuffer&, const VaultFolder&);
template void JsonCodec<ItemData>::write(std::string&, const ItemData&);
template void JsonCodec<ItemData>::write(SecretBuffer&, const ItemData&);

}  // namespace tarvek::core
