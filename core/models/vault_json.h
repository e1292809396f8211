#pragma once
// The one JSON form of the vault model: compact writer, the text reader (one pass over JSON text,
// errors with line and column) and the value reader (over the command bridge's parsed value).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/json/json_error.h"
#include "core/models/vault.h"
#include "core/result.h"
#include "core/secret_buffer.h"

namespace tarvek::core {

// The one estimate of an item's text size: about what a short login writes (the benchmarks' vaults write
// 380 to 480 bytes an item). Readers make as many items as a text's size divided by it, writers reserve a
// third more than it for each item, so that a vault of such logins is neither regrown nor much overshot.
inline constexpr std::size_t usual_item_text_size = 384;

// Compact JSON, keys in declaration order, every key present (absent optional values as null). The
// buffer is reserved for `expected_size` bytes (e.g. the length of the text the vault was read from)
// or a guess from the item count, whichever is larger.
std::string vault_to_json(const Vault& vault, std::size_t expected_size = 0);
// The same bytes in a secret buffer: for text that leaves the program's reach only sealed or as an
// answer to the page.
SecretBuffer vault_to_secret_json(const Vault& vault, std::size_t expected_size = 0);
void vault_item_to_json(std::string& out, const VaultItem& item);

// Reads one Vault (object or array form) from strict JSON text, with only white space after it.
// On failure returns the error with its position; no partial vault.
Result<Vault, JsonError> parse_vault_json(std::string_view text);

// ---- runs of items ----
// A large vault's text read and written a run of items at a time, so a caller with threads can share
// the work out. The cut is a guess from the form this program writes; reading checks it, and whatever
// does not read as cut (another form, white space, a cut inside a text) is read whole instead.

struct VaultTextCut {
    // The text with the items array emptied ("items":[]); the vault without its items.
    std::string frame;
    // Views into the text, in order: each holds whole items separated by commas ("{...},{...}").
    std::vector<std::string_view> runs;
};

// Cuts text into the frame and up to `run_count` runs of about the same length; nothing when the
// text does not have the written form the cut relies on.
std::optional<VaultTextCut> cut_vault_text(std::string_view text, std::size_t run_count);

// The number of items in one run, counted by where the writer starts each one: exact for the written
// form, a guess that reading checks for any other.
std::size_t count_vault_item_run(std::string_view run);

// Reads one run into `items` (empty items, as many as the run holds); false when it is not a run of
// exactly that many whole items as the cut promised (the text must then be read whole, which gives the
// error, if any, with its position, and `items` holds what was read, for the caller to wipe).
bool read_vault_item_run(std::string_view run, std::span<VaultItem> items);

// The items as the vault's JSON writes them inside its array: comma-separated, no brackets. Out is
// std::string or SecretBuffer.
template <class Out>
void write_vault_item_run(Out& out, std::span<const VaultItem> items);

// True when write_vault_item_run(items) would write exactly `run`; `scratch` holds one item's text at a
// time, so the check writes no copy of the run.
bool is_written_item_run(std::string_view run, std::span<const VaultItem> items, SecretBuffer& scratch);

// vault_to_json of a vault without items, split where the items go: head ends with '[', tail starts
// with ']'.
struct VaultJsonFrame {
    std::string head;
    std::string tail;
};
VaultJsonFrame vault_json_frame(const Vault& vault_without_items);

// Read a Vault from a parsed value in object form, in array form, or in whichever form it has.
// A value of the wrong kind fails with "invalid type: ..., expected struct Vault"; errors carry no position.
Result<Vault, JsonError> vault_from_json_object(const nlohmann::json& value);
Result<Vault, JsonError> vault_from_json_array(const nlohmann::json& value);
Result<Vault, JsonError> vault_from_json_value(const nlohmann::json& value);

}  // namespace tarvek::core
