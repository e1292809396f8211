#pragma once
// The two downloads of an installation: the setup program, streamed into a private folder, and its
// detached signature. Blocking; run them on the runtime's blocking pool.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/desktop/backend/updater/private_folder.h"
#include "apps/desktop/backend/updater/update_settings.h"
#include "core/result.h"

namespace tarvek::backend {

inline constexpr const char* setup_file_name = "Tarvek-Passwords-Setup";

// The setup program into folder/setup_file_name under the download limit. Errors are the command's
// texts: the transfer failed before the body, the file could not be created, or the body could not be
// read or stored to its end (the partial file stays, in the folder that goes away with it).
core::Result<std::filesystem::path, std::string> download_installer(const std::string& url, const PrivateFolder& folder,
                                                                    const UpdaterSettings& settings);

// The signature's bytes (at most a few KiB are accepted); the error is the transfer's text.
core::Result<std::vector<std::uint8_t>, std::string> download_signature(const std::string& url,
                                                                       const UpdaterSettings& settings);

}  // namespace tarvek::backend
