#pragma once
// The update commands. Updating in place is not built for this platform yet: both commands run as
// tasks (as the updater will) and answer that updates are not available.

#include <string>

#include "core/result.h"

namespace tarvek::backend {

inline constexpr const char* updates_not_available_text = "Atualizações automáticas não estão disponíveis nesta versão.";

core::Result<std::string, std::string> check_app_update();
core::Result<std::string, std::string> install_app_update(const std::string& download_url);

}  // namespace tarvek::backend
