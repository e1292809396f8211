#pragma once
// A vault's text read into the vault and its JSON (an unlock's answer, a save's file), the items shared
// out over a crew of threads when the text is large: on a large vault this is most of an unlock after the
// key derivation.

#include <cstddef>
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

// The crew that reads a text of about this size and writes its runs back. Each unlock and each save makes
// its own, sized to its text, and it ends with it: a crew kept from one save to the next was no faster
// (BM_SaveThroughCommandHostOverDiskFloor), and an unlock starts its crew while the key is derived. No
// threads: the text is read on the caller's thread.
TaskCrew vault_text_crew(std::size_t text_size);

// What reading a text of about `text_size` bytes in runs needs, made ahead while the key is derived: the
// vault's items, megabytes to fault in, and each run's scratch room for one item's text, a secret room,
// whose mapping and locking stall the page faults of threads reading. Empty when the text would be read on
// the caller's thread.
struct RoomAhead {
    core::VaultItems items;
    std::vector<core::SecretBuffer> scratch;
};
RoomAhead make_room_ahead(TaskCrew& crew, std::size_t text_size);

// The vault the text holds, as core::parse_vault_json reads it (the same vault, or the same error with its
// position), and its JSON. With two threads or more in `crew` and a large text, runs of items are read side
// by side; a text that does not read as cut is read whole. Out of memory throws std::bad_alloc.
core::Result<ReadVaultText, core::JsonError> read_vault_text(TaskCrew& crew, std::string_view text);
// The same for the text in the first `size` bytes of `room`, where it was decrypted. A text already as the
// vault writes it (a file this program wrote) is its own JSON: the room is then taken for it, the rest of it
// wiped.
core::Result<ReadVaultText, core::JsonError> read_vault_text(TaskCrew& crew, core::SecretBuffer& room, std::size_t size,
                                                             RoomAhead ahead = {});
// A save's text, read as above on a crew of its own.
core::Result<ReadVaultText, core::JsonError> read_vault_text(std::string_view text);
// The same from the text's parsed value, when it could not be read straight.
core::Result<ReadVaultText, core::JsonError> read_vault_value(const nlohmann::json& value);

}  // namespace tarvek::backend
