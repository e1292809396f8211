#pragma once
// The data directory holds the vault, its backups and the paired phone's slot: another local user who
// could write there could delete the vault or plant a link or FIFO at the names the program writes.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "apps/desktop/backend/app_result.h"
#include "core/result.h"

namespace tarvek::app {

// What start-up did to make the folder private: a line for standard error, or nothing when it already was.
using PrivacyNotice = std::optional<std::string>;

// Checks the folder start-up has just created or found. A folder owned by `user` gets mode 0700 if it had
// any other (the notice says so). A symbolic link, or a folder owned by anyone else, is an error: the
// program must not start. A missing folder or a file in its place is left to the commands, which report
// their own file errors.
backend::AppResult<PrivacyNotice> make_data_directory_private(const std::filesystem::path& folder, uid_t user);

}  // namespace tarvek::app
