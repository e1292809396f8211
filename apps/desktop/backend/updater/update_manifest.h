#pragma once
// The maker's version file, fetched.

#include <string>

#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/updater/update_settings.h"
#include "apps/desktop/backend/updater/version_file.h"
#include "core/result.h"

namespace tarvek::backend {

// Blocking: one GET of the address under the check's time limit, the body read as one JSON value.
AppResult<VersionFile> fetch_update_manifest(const std::string& url, const UpdaterSettings& settings);

}  // namespace tarvek::backend
