#include "core/models/vault_json.h"

#include <algorithm>

#include "core/json/json_fields.h"
#include "core/models/model_codecs.h"

namespace tarvek::core {

namespace {

constexpr JsonField<VaultItem> vault_item_fields[] = {
    json_field<&VaultItem::id>("id"),
    json_field<&VaultItem::title>("title"),
    json_field<&VaultItem::category>("category"),
    json_field<&VaultItem::folder>("folder"),
    json_field<&VaultItem::favorite>("favorite"),
    json_field<&VaultItem::notes>("notes"),
    json_field<&VaultItem::tags>("tags"),
    json_field<&VaultItem::data>("data"),
    json_field<&VaultItem::created_at>("created_at"),
    json_field<&VaultItem::updated_at>("updated_at"),
};
constexpr JsonRecord<VaultItem> vault_item_record{"VaultItem", vault_item_fields};

}  // namespace

template <>
struct JsonCodec<VaultItem> : JsonRecordCodec<VaultItem, vault_item_record> {
    // About a short login's text: the items array is reserved for the text left divided by it.
    static constexpr std::size_t usual_text_size = 256;
};

namespace {

constexpr JsonField<Vault> vault_fields[] = {
    json_field<&Vault::id>("id"),
    json_field<&Vault::name>("name"),
    json_field<&Vault::version>("version"),
    json_field<&Vault::items>("items"),
    json_field<&Vault::created_at>("created_at"),
    json_field<&Vault::updated_at>("updated_at"),
};
constexpr JsonRecord<Vault> vault_record{"Vault", vault_fields};

// A typical item takes a few hundred bytes; reserving avoids most regrowth of the one buffer, and
// room never written costs no memory.
constexpr std::size_t bytes_per_item_guess = 512;

}  // namespace

template <JsonReader R>
JsonStatus JsonCodec<Vault>::read(R& reader, Vault& out) {
    return read_record(reader, vault_record, out);
}
template JsonStatus JsonCodec<Vault>::read(TextReader&, Vault&);
template JsonStatus JsonCodec<Vault>::read(ValueReader&, Vault&);

void JsonCodec<Vault>::write(std::string& out, const Vault& value) { write_record(out, vault_record, value); }

std::string vault_to_json(const Vault& vault, std::size_t expected_size) {
    std::string out;
    reserve_json_room(out, std::max(expected_size, 256 + vault.items.size() * bytes_per_item_guess));
    write_record(out, vault_record, vault);
    return out;
}

void vault_item_to_json(std::string& out, const VaultItem& item) { write_record(out, vault_item_record, item); }

Result<Vault, JsonError> parse_vault_json(std::string_view text) { return parse_record_text(text, vault_record); }

Result<Vault, JsonError> vault_from_json_object(const nlohmann::json& value) {
    return read_record_object_value(value, vault_record);
}

Result<Vault, JsonError> vault_from_json_array(const nlohmann::json& value) {
    return read_record_array_value(value, vault_record);
}

Result<Vault, JsonError> vault_from_json_value(const nlohmann::json& value) {
    return read_record_value(value, vault_record);
}

}  // namespace tarvek::core
