#pragma once
// The signed manifest of a published setup program: one line naming the product, the version, the
// setup file's size and its SHA-256, as in
//   tarvek-passwords 1.2.3 10485760 <64 lower-case hex digits>
// with a detached Ed25519 signature over the line's bytes beside it. The signature covers the version,
// so an older signed file cannot be offered again as a newer one.

#include <cstdint>
#include <string>
#include <string_view>

#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/updater/sha256_stream.h"
#include "apps/desktop/backend/updater/update_settings.h"
#include "core/result.h"

namespace tarvek::backend {

inline constexpr std::string_view setup_manifest_product = "tarvek-passwords";

struct SetupManifest {
    std::string version;
    std::uint64_t size = 0;
    Sha256Digest sha256{};
};

// Exactly the four fields, separated by single spaces, with at most one line feed after them. The
// error says what is wrong, for the user.
AppResult<SetupManifest> read_setup_manifest(std::string_view text);

// Blocking: the manifest and its signature from their fixed addresses, the signature checked with the
// build's key before the line is read. The error is the command's whole text.
AppResult<SetupManifest> fetch_setup_manifest(const UpdaterSettings& settings);

}  // namespace tarvek::backend
