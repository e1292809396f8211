#include "core/models/model_codecs.h"

#include <array>
#include <optional>
#include <utility>

#include "core/models/payload_json.h"

namespace tarvek::core {

namespace {

constexpr std::string_view uuid_expected = "a formatted UUID string";
constexpr std::string_view date_time_expected = "an RFC 3339 formatted date and time string";

std::optional<std::size_t> index_of(std::span<const std::string_view> names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return i;
    }
    return std::nullopt;
}

// Reads a string value into `scratch`, or fails with the invalid-type error naming `expected`.
JsonStatus read_text_string(JsonScanner& s, std::string_view expected, std::string& scratch) {
    if (s.peek() != JsonToken::string) return json_text_type_error(s, expected);
    return s.read_string(scratch);
}

// ---- enumerations, in both forms ----

// on_name(name) handles a bare name; on_member(name) reads the value of a one-member object.
// Both return an empty text on success, or the error message.
template <class OnName, class OnMember>
JsonStatus read_enum_text(JsonScanner& s, OnName on_name, OnMember on_member) {
    switch (s.peek()) {
        case JsonToken::string: {
            std::string name;
            if (auto st = s.read_string(name); !st) return st;
            if (std::string message = on_name(name); !message.empty()) return make_unexpected(s.error_here(std::move(message)));
            return {};
        }
        case JsonToken::object: {
            if (auto st = s.begin_object(); !st) return st;
            if (s.peek() != JsonToken::string) return make_unexpected(s.value_error());
            std::string name;
            if (auto more = s.next_key(name); !more) return make_unexpected(std::move(more).error());
            if (auto st = on_member(name); !st) return st;
            return s.end_single_member_object();
        }
        default:
            return make_unexpected(s.value_error());
    }
}

template <class OnName, class OnMember>
JsonStatus read_enum_value(const nlohmann::json& v, OnName on_name, OnMember on_member) {
    if (v.is_string()) {
        if (std::string message = on_name(v.get_ref<const std::string&>()); !message.empty()) {
            return make_unexpected(json_value_error(std::move(message)));
        }
        return {};
    }
    if (v.is_object()) {
        if (v.size() != 1) return make_unexpected(json_value_error(invalid_value_message(found_map, "map with a single key")));
        const auto member = v.items().begin();
        return on_member(member.key(), member.value());
    }
    return json_value_type_error(v, "string or map");
}

JsonStatus read_unit_text(JsonScanner& s) {
    if (s.peek() == JsonToken::null) return s.read_null();
    return json_text_type_error(s, "unit");
}

JsonStatus read_unit_value(const nlohmann::json& v) {
    if (v.is_null()) return {};
    return json_value_type_error(v, "unit");
}

std::string unit_where_newtype() { return invalid_type_message(found_unit_variant, "newtype variant"); }

// ---- ItemData alternatives ----

template <std::size_t I>
JsonStatus read_payload_text(JsonScanner& s, ItemData& out) {
    auto& payload = out.emplace<I>();
    return read_record_text(s, payload_record(payload), payload);
}

template <std::size_t I>
JsonStatus read_payload_value(const nlohmann::json& v, ItemData& out) {
    auto& payload = out.emplace<I>();
    return read_record_value_into(v, payload_record(payload), payload);
}

template <std::size_t... I>
constexpr auto payload_text_readers(std::index_sequence<I...>) {
    return std::array<JsonStatus (*)(JsonScanner&, ItemData&), sizeof...(I)>{&read_payload_text<I>...};
}

template <std::size_t... I>
constexpr auto payload_value_readers(std::index_sequence<I...>) {
    return std::array<JsonStatus (*)(const nlohmann::json&, ItemData&), sizeof...(I)>{&read_payload_value<I>...};
}

constexpr auto payload_indices = std::make_index_sequence<std::variant_size_v<ItemData>>{};
constexpr auto text_readers = payload_text_readers(payload_indices);
constexpr auto value_readers = payload_value_readers(payload_indices);

}  // namespace

// ---- Uuid ----

JsonStatus JsonCodec<Uuid>::read_text(JsonScanner& s, Uuid& out) {
    std::string text;
    if (auto st = read_text_string(s, uuid_expected, text); !st) return st;
    auto id = parse_uuid(text);
    if (!id) return make_unexpected(s.error_here("UUID parsing failed: " + id.error()));
    out = *id;
    return {};
}

JsonStatus JsonCodec<Uuid>::read_value(const nlohmann::json& v, Uuid& out) {
    if (!v.is_string()) return json_value_type_error(v, uuid_expected);
    auto id = parse_uuid(v.get_ref<const std::string&>());
    if (!id) return make_unexpected(json_value_error("UUID parsing failed: " + id.error()));
    out = *id;
    return {};
}

void JsonCodec<Uuid>::write(std::string& out, const Uuid& value) {
    out += '"';
    append_uuid(out, value);
    out += '"';
}

// ---- DateTime ----

JsonStatus JsonCodec<DateTime>::read_text(JsonScanner& s, DateTime& out) {
    std::string text;
    if (auto st = read_text_string(s, date_time_expected, text); !st) return st;
    auto time = parse_rfc3339(text);
    if (!time) return make_unexpected(s.error_here(std::move(time).error()));
    out = *time;
    return {};
}

JsonStatus JsonCodec<DateTime>::read_value(const nlohmann::json& v, DateTime& out) {
    if (!v.is_string()) return json_value_type_error(v, date_time_expected);
    auto time = parse_rfc3339(v.get_ref<const std::string&>());
    if (!time) return make_unexpected(json_value_error(std::move(time).error()));
    out = *time;
    return {};
}

void JsonCodec<DateTime>::write(std::string& out, const DateTime& value) {
    out += '"';
    append_rfc3339(out, value);
    out += '"';
}

// ---- ItemCategory: unit variants only ----

namespace {

std::string category_from_name(std::string_view name, ItemCategory& out) {
    const auto index = index_of(item_category_names, name);
    if (!index) return unknown_variant_message(name, item_category_names);
    out = static_cast<ItemCategory>(*index);
    return {};
}

}  // namespace

JsonStatus JsonCodec<ItemCategory>::read_text(JsonScanner& s, ItemCategory& out) {
    return read_enum_text(
        s, [&](std::string_view name) { return category_from_name(name, out); },
        [&](std::string_view name) -> JsonStatus {
            if (std::string message = category_from_name(name, out); !message.empty()) {
                return make_unexpected(s.error_here(std::move(message)));
            }
            return read_unit_text(s);
        });
}

JsonStatus JsonCodec<ItemCategory>::read_value(const nlohmann::json& v, ItemCategory& out) {
    return read_enum_value(
        v, [&](std::string_view name) { return category_from_name(name, out); },
        [&](std::string_view name, const nlohmann::json& content) -> JsonStatus {
            if (std::string message = category_from_name(name, out); !message.empty()) {
                return make_unexpected(json_value_error(std::move(message)));
            }
            return read_unit_value(content);
        });
}

void JsonCodec<ItemCategory>::write(std::string& out, ItemCategory value) {
    out += '"';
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
    if (kind == FolderKind::custom) return unit_where_newtype();
    out = VaultFolder::builtin(kind);
    return {};
}

}  // namespace

JsonStatus JsonCodec<VaultFolder>::read_text(JsonScanner& s, VaultFolder& out) {
    return read_enum_text(
        s, [&](std::string_view name) { return folder_from_bare_name(name, out); },
        [&](std::string_view name) -> JsonStatus {
            const auto index = index_of(folder_kind_names, name);
            if (!index) return make_unexpected(s.error_here(unknown_variant_message(name, folder_kind_names)));
            const auto kind = static_cast<FolderKind>(*index);
            if (kind != FolderKind::custom) {
                out = VaultFolder::builtin(kind);
                return read_unit_text(s);
            }
            out = VaultFolder::custom({});
            return read_text_string(s, "a string", out.custom_name);
        });
}

JsonStatus JsonCodec<VaultFolder>::read_value(const nlohmann::json& v, VaultFolder& out) {
    return read_enum_value(
        v, [&](std::string_view name) { return folder_from_bare_name(name, out); },
        [&](std::string_view name, const nlohmann::json& content) -> JsonStatus {
            const auto index = index_of(folder_kind_names, name);
            if (!index) return make_unexpected(json_value_error(unknown_variant_message(name, folder_kind_names)));
            const auto kind = static_cast<FolderKind>(*index);
            if (kind != FolderKind::custom) {
                out = VaultFolder::builtin(kind);
                return read_unit_value(content);
            }
            if (!content.is_string()) return json_value_type_error(content, "a string");
            out = VaultFolder::custom(content.get<std::string>());
            return {};
        });
}

void JsonCodec<VaultFolder>::write(std::string& out, const VaultFolder& value) {
    if (value.kind != FolderKind::custom) {
        out += '"';
        out += folder_kind_names[static_cast<std::size_t>(value.kind)];
        out += '"';
        return;
    }
    out += "{\"Custom\":";
    append_json_string(out, value.custom_name);
    out += '}';
}

// ---- ItemData: one newtype variant per kind ----

namespace {

std::string data_bare_name(std::string_view name) {
    if (!index_of(item_category_names, name)) return unknown_variant_message(name, item_category_names);
    return unit_where_newtype();
}

}  // namespace

JsonStatus JsonCodec<ItemData>::read_text(JsonScanner& s, ItemData& out) {
    return read_enum_text(
        s, [](std::string_view name) { return data_bare_name(name); },
        [&](std::string_view name) -> JsonStatus {
            const auto index = index_of(item_category_names, name);
            if (!index) return make_unexpected(s.error_here(unknown_variant_message(name, item_category_names)));
            return text_readers[*index](s, out);
        });
}

JsonStatus JsonCodec<ItemData>::read_value(const nlohmann::json& v, ItemData& out) {
    return read_enum_value(
        v, [](std::string_view name) { return data_bare_name(name); },
        [&](std::string_view name, const nlohmann::json& content) -> JsonStatus {
            const auto index = index_of(item_category_names, name);
            if (!index) return make_unexpected(json_value_error(unknown_variant_message(name, item_category_names)));
            return value_readers[*index](content, out);
        });
}

void JsonCodec<ItemData>::write(std::string& out, const ItemData& value) {
    out += "{\"";
    out += item_category_names[value.index()];
    out += "\":";
    std::visit([&](const auto& payload) { write_record(out, payload_record(payload), payload); }, value);
    out += '}';
}

}  // namespace tarvek::core
