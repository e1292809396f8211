#include "apps/desktop/backend/commands/update_commands.h"

namespace tarvek::backend {

// The updater replaces these bodies.
core::Result<std::string, std::string> check_app_update() {
    return core::make_unexpected(std::string(updates_not_available_text));
}

core::Result<std::string, std::string> install_app_update(const std::string&) {
    return core::make_unexpected(std::string(updates_not_available_text));
}

}  // namespace tarvek::backend
