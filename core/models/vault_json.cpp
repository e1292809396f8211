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
struct JsonCodec<VaultItem> : JsonRecordCodec<VaultItem, vault_item_record> {};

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

// Room for a vault whose text size is not known, so the one buffer is reserved once and does not regrow
// (room never written costs no memory); BM_VaultToJson: 6.5 ms so, 7.9 ms without.
constexpr std::size_t item_text_room = usual_item_text_size * 4 / 3;
// The same for the vault's own fields around its items.
constexpr std::size_t frame_text_room = 256;

}  // namespace

template <JsonReader R>
JsonStatus JsonCodec<Vault>::read(R& reader, Vault& out) {
    return read_record(reader, vault_record, out);
}
template JsonStatus JsonCodec<Vault>::read(TextReader&, Vault&);
template JsonStatus JsonCodec<Vault>::read(ValueReader&, Vault&);

template <class Out>
void JsonCodec<Vault>::write(Out& out, const Vault& value) {
    write_record(out, vault_record, value);
}
template void JsonCodec<Vault>::write(std::string&, const Vault&);
template void JsonCodec<Vault>::write(SecretBuffer&, const Vault&);

namespace {

template <class Out>
Out write_vault(const Vault& vault, std::size_t expected_size) {
    Out out;
    reserve_json_room(out, std::max(expected_size, frame_text_room + vault.items.size() * item_text_room));
    write_record(out, vault_record, vault);
    return out;
}

}  // namespace

std::string vault_to_json(const Vault& vault, std::size_t expected_size) {
    return write_vault<std::string>(vault, expected_size);
}

SecretBuffer vault_to_secret_json(const Vault& vault, std::size_t expected_size) {
    return write_vault<SecretBuffer>(vault, expected_size);
}

void vault_item_to_json(std::string& out, const VaultItem& item) { write_record(out, vault_item_record, item); }

Result<Vault, JsonError> parse_vault_json(std::string_view text) { return parse_record_text(text, vault_record); }

namespace {

// Where the writer puts the items, and what follows them.
constexpr std::string_view items_key = "\"items\":[";
constexpr std::string_view after_items = "],\"created_at\":";
// Between two items: the end of one, the comma, the start of the next (its first key is the id; no
// record inside an item has one).
constexpr std::string_view between_items = "},{\"id\":\"";
// An item inside the vault object and its items array.
constexpr std::size_t item_depth = 2;

}  // namespace

std::optional<VaultTextCut> cut_vault_text(std::string_view text, std::size_t run_count) {
    const std::size_t key = text.find(items_key);
    if (key == std::string_view::npos) return std::nullopt;
    const std::size_t first = key + items_key.size();
    const std::size_t close = text.rfind(after_items);
    if (close == std::string_view::npos || close < first) return std::nullopt;
    VaultTextCut cut;
    cut.frame.reserve(first + text.size() - close);
    cut.frame.append(text.substr(0, first));
    cut.frame.append(text.substr(close));
    // Read as the whole text would be only when "items" is plainly the vault's own key: written once,
    // and no escape anywhere that could spell it (or the frame's other keys) another way.
    if (cut.frame.find('\\') != std::string::npos) return std::nullopt;
    if (cut.frame.find("\"items\"") != key || cut.frame.find("\"items\"", key + 1) != std::string::npos) return std::nullopt;
    const std::string_view items = text.substr(first, close - first);
    if (items.empty()) return cut;
    const std::size_t share = std::max<std::size_t>(items.size() / std::max<std::size_t>(run_count, 1), 1);
    std::size_t start = 0;
    while (cut.runs.size() + 1 < run_count && start + share < items.size()) {
        const std::size_t between = items.find(between_items, start + share);
        if (between == std::string_view::npos) break;
        cut.runs.push_back(items.substr(start, between + 1 - start));
        start = between + 2;
    }
    cut.runs.push_back(items.substr(start));
    return cut;
}

std::size_t count_vault_item_run(std::string_view run) {
    if (run.empty()) return 0;
    std::size_t count = 1;
    for (std::size_t at = run.find(between_items); at != std::string_view::npos;
         at = run.find(between_items, at + between_items.size()))
        ++count;
    return count;
}

bool read_vault_item_run(std::string_view run, std::span<VaultItem> items) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            if (at == run.size() || run[at] != ',') return false;
            ++at;
        }
        TextReader reader(run.substr(at), item_depth);
        if (!JsonCodec<VaultItem>::read(reader, items[i])) return false;
        at += reader.scanner().offset();
    }
    return !items.empty() && at == run.size();
}

template <class Out>
void write_vault_item_run(Out& out, std::span<const VaultItem> items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        write_record(out, vault_item_record, items[i]);
    }
}
template void write_vault_item_run(std::string&, std::span<const VaultItem>);
template void write_vault_item_run(SecretBuffer&, std::span<const VaultItem>);

bool is_written_item_run(std::string_view run, std::span<const VaultItem> items, SecretBuffer& scratch) {
    std::size_t at = 0;
    bool same = true;
    for (std::size_t i = 0; same && i < items.size(); ++i) {
        if (i > 0) {
            same = at < run.size() && run[at] == ',';
            ++at;
        }
        scratch.clear();
        write_record(scratch, vault_item_record, items[i]);
        same = same && run.substr(at, scratch.size()) == scratch.view();
        at += scratch.size();
    }
    scratch.clear();
    return same && at == run.size();
}

VaultJsonFrame vault_json_frame(const Vault& vault_without_items) {
    std::string text = vault_to_json(vault_without_items);
    // The id, name and version before it cannot hold a quoted key: the first one is the items'.
    const std::size_t at = text.find(items_key) + items_key.size();
    return VaultJsonFrame{.head = text.substr(0, at), .tail = text.substr(at)};
}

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
