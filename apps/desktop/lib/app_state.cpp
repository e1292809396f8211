#include "apps/desktop/lib/app_state.h"

#include <sys/stat.h>

namespace tarvek::app {

namespace {

// Every missing folder, parents included, gets mode 0700: the folders hold the vault and its keys.
void create_private_directories(const std::filesystem::path& dir) {
    std::filesystem::path partial;
    for (const auto& part : dir) {
        partial /= part;
        ::mkdir(partial.c_str(), 0700);  // EEXIST and every other failure are ignored on purpose
    }
}

}  // namespace

AppState::AppState(const std::filesystem::path& data_dir)
    : vault_path(data_dir / "vault.zvault"), biometric_slot_path(data_dir / "biometric_slot.json") {}

std::shared_ptr<AppState> make_app_state(const std::filesystem::path& data_dir) {
    create_private_directories(data_dir);
    return std::make_shared<AppState>(data_dir);
}

}  // namespace tarvek::app
