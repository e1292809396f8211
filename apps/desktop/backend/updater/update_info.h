#pragma once
// The update check's answer.

#include <optional>
#include <string>

#include "apps/desktop/backend/updater/version_file.h"

namespace tarvek::backend {

struct UpdateInfo {
    std::string current_version;
    std::string latest_version;  // the current version when the version file names none
    bool has_update = false;
    std::string download_url;    // always the fixed setup address, never from the version file
    std::optional<std::string> release_date;
    // With an update: why this program cannot replace itself (its folder is not writable), for the
    // dialog to say before the user asks to install.
    std::optional<std::string> install_blocked;
};

UpdateInfo make_update_info(const std::string& current_version, const VersionFile& file, const std::string& setup_url);

// Compact, the six keys in field order, an absent release date or install_blocked as null.
std::string update_info_to_json(const UpdateInfo& info);

}  // namespace tarvek::backend
