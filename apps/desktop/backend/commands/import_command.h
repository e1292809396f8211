#pragma once
// The import command: adds the entries of an export to the open vault and saves it.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/app_state.h"
#include "core/models/vault.h"
#include "core/result.h"

namespace tarvek::backend {

inline constexpr const char* import_locked_text = "Cofre precisa estar desbloqueado para importar.";
inline constexpr const char* import_no_key_text = "Cofre bloqueado.";

// "Personal", "Family", "Finance" and "Work" (exactly) are the built-in folders; any other text,
// the empty one and other letter cases included, names a custom folder.
core::VaultFolder import_folder(const std::string& target_folder);

struct ImportOutcome {
    std::size_t added = 0;
    core::Vault vault;  // a copy of the open vault after the import: wiped when the outcome is dropped

    ~ImportOutcome();
};

// Holds the save lock, key, salt and vault across the import and the write. With nothing added,
// answers the unchanged vault and writes nothing. A failed write takes the added items back out of the
// open vault, and the file is as before; without a key or salt the added items stay in it, unwritten.
AppResult<ImportOutcome> import_kaspersky_file(AppState& state, std::string_view content, std::string_view target_folder,
                                               std::chrono::system_clock::time_point now);

}  // namespace tarvek::backend
