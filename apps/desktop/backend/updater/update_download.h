#pragma once
// The setup program's download: streamed into a private folder with a running SHA-256, stopped as
// soon as the body passes what its manifest announced. Never held in memory. Blocking; run it on the
// runtime's blocking pool.

#include <cstdint>
#include <filesystem>
#include <string>

#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/updater/private_folder.h"
#include "apps/desktop/backend/updater/setup_manifest.h"
#include "apps/desktop/backend/updater/update_settings.h"
#include "core/result.h"

namespace tarvek::backend {

inline constexpr const char* setup_file_name = "Tarvek-Passwords-Setup";

struct DownloadedSetup {
    std::filesystem::path path;
    std::uint64_t size = 0;
    Sha256Digest sha256{};
};

// The setup program into folder/setup_file_name under the download limit, at most manifest.size
// bytes (and never past the settings' cap). Errors are the command's texts: the transfer failed before
// the body, the file could not be created, the body passed the announced size, or it could not be read
// or stored to its end (the partial file stays, in the folder that goes away with it). Size and digest
// are the caller's to compare.
AppResult<DownloadedSetup> download_installer(const std::string& url, const PrivateFolder& folder,
                                              const UpdaterSettings& settings,
                                              const SetupManifest& manifest);

}  // namespace tarvek::backend
