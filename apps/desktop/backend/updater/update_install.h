#pragma once
// Installing the announced version on Linux: only the fixed setup address; first its manifest, signed
// with Ed25519 and naming a version newer than this one; then the setup program streamed into a
// private folder, its size and SHA-256 compared with the manifest; written over the running program
// by a rename, and a waiter that starts the new program once this process has ended.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/command_request.h"
#include "apps/desktop/backend/runtime.h"
#include "apps/desktop/backend/updater/owned_fd.h"
#include "apps/desktop/backend/updater/update_settings.h"
#include "core/result.h"

namespace tarvek::backend {

inline constexpr std::uintmax_t min_setup_size = 102'400;

// What the installation does to the process around it; tests put a copy of a program in place of the
// running one and keep their own process alive.
struct InstallHooks {
    std::function<AppResult<std::filesystem::path>()> program_path;
    // Called 500 ms after the waiter started, holding its signal; the process's end closes it.
    std::function<void(OwnedFd waiter_signal)> end_process;
};

// The running program and the end of the process with exit code 0.
InstallHooks process_install_hooks();

// Answers only on failure (with the error text) unless end_process returns, which only a test's does.
void install_app_update(Runtime& runtime, const UpdaterSettings& settings, const std::string& download_url,
                        CommandDone done, InstallHooks hooks = process_install_hooks());

}  // namespace tarvek::backend
