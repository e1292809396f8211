#pragma once
// The two update commands. Both run as tasks on the runtime: their network transfers go to its
// blocking pool, and they answer through done when they end.

#include <filesystem>
#include <functional>
#include <string>

#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/runtime.h"
#include "apps/desktop/backend/updater/program_file.h"
#include "apps/desktop/backend/updater/update_install.h"
#include "apps/desktop/backend/updater/update_settings.h"

namespace tarvek::backend {

using ProgramPath = std::function<AppResult<std::filesystem::path>()>;

// Answers the UpdateInfo JSON, or the check's error text. With an update, it also tells whether the
// program's file (program_path) can be replaced in place.
void check_app_update(Runtime& runtime, const UpdaterSettings& settings, CommandDone done,
                      ProgramPath program_path = running_program_path);

// install_app_update (update_install.h) never answers on success: the process ends with exit code 0.

}  // namespace tarvek::backend
