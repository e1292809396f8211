#include "apps/desktop/backend/app_state.h"

#include "core/atomic_file.h"

namespace tarvek::backend {

AppState::AppState(const std::filesystem::path& data_dir, std::uint16_t port)
    : vault_path(data_dir / "vault.zvault"), biometric_slot_path(data_dir / "biometric_slot.json"), server_port(port) {}

std::shared_ptr<AppState> make_app_state(const std::filesystem::path& data_dir, std::uint16_t server_port) {
    // A failure is ignored: the commands report their own file errors later.
    (void)core::create_private_directories(data_dir);
    return std::make_shared<AppState>(data_dir, server_port);
}

}  // namespace tarvek::backend
