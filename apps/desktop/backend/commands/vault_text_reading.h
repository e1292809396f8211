#pragma once
// A vault's decrypted text read into the vault and written back as the unlock's answer, the items
// shared out over the processors: on a large vault this is most of an unlock after the derivation.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "apps/desktop/backend/task_crew.h"
#include "core/json/json_error.h"
#include "core/models/vault.h"
#include "core/result.h"
#include "core/secret_buffer.h"

namespace tarvek::backend {

struct ReadVaultText {
    core::Vault vault;
    core::SecretBuffer json;  // core::vault_to_json(vault), byte for byte
};

// The vault with its JSON written from it (`expected_size`: as for core::vault_to_secret_json).
ReadVaultText with_its_json(core::Vault vault, std::size_t expected_size = 0);

// The threads worth starting to read a text of about this size.
std::size_t vault_text_threads(std::size_t text_size);

// Made before the text is there (while the key is derived, from the ciphertext's size), it makes the room
// the threads will fill. Reads one text.
class VaultTextReader {
public:
    // `crew` (which outlives the reader) shares the work out; sized by vault_text_threads, it has none
    // for a small text, which is then read on the caller's thread.
    VaultTextReader(TaskCrew& crew, std::size_t text_size);
    VaultTextReader(const VaultTextReader&) = delete;
    VaultTextReader& operator=(const VaultTextReader&) = delete;
    ~VaultTextReader();

    // The vault the text holds, as core::parse_vault_json reads it (the same vault, or the same error
    // with its position), and its JSON.
    core::Result<ReadVaultText, core::JsonError> read(std::string_view text);
    // The same for the text in the first `size` bytes of `room`. A text already as the vault writes it
    // (a file this program wrote) is its own JSON: the room is then taken for it, the rest of it wiped.
    core::Result<ReadVaultText, core::JsonError> read(core::SecretBuffer& room, std::size_t size);

private:
    // One run of items, read and written back by one thread.
    struct Run {
        std::string_view text;
        std::size_t first = 0;        // its items' place in the vault's
        std::size_t count = 0;
        core::SecretBuffer json;      // the items written back, when the text is not as they write
        core::SecretBuffer scratch;   // one item written at a time, to compare with the text
        bool read = false;
        bool as_written = false;      // the text is exactly what the items write
    };

    core::Result<ReadVaultText, core::JsonError> read_text(std::string_view text, core::SecretBuffer* room);
    std::span<core::VaultItem> items_of(const Run& run) { return std::span(items_).subspan(run.first, run.count); }
    std::optional<ReadVaultText> read_in_runs(std::string_view text, core::SecretBuffer* room);
    void drop_runs() noexcept;

    TaskCrew& crew_;
    std::vector<Run> runs_;                 // a few per thread, taken by whichever thread is free
    core::VaultItems items_;  // empty items made ahead, read into where they stand: the vault's items
};

// A vault's text as a save sends it, read as above (on the crew when it is large) into the vault and the
// JSON its file will hold.
core::Result<ReadVaultText, core::JsonError> read_vault_text(StandingCrew& crew, std::string_view text);
// The same from the text's parsed value, when it could not be read straight.
core::Result<ReadVaultText, core::JsonError> read_vault_value(const nlohmann::json& value);

}  // namespace tarvek::backend
