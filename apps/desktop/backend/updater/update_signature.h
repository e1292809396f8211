#pragma once
// The check that stands in for a code signature: a detached Ed25519 signature (64 raw bytes) over the
// setup manifest's bytes, by the key whose public half the build carries.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "apps/desktop/backend/app_result.h"
#include "core/result.h"

namespace tarvek::backend {

inline constexpr std::size_t ed25519_signature_size = 64;

// public_key: Base64 of the raw 32-byte public key. The error says why the file is refused.
AppResult<void> verify_update_signature(std::span<const std::uint8_t> file,
                                        std::span<const std::uint8_t> signature,
                                        std::string_view public_key);

}  // namespace tarvek::backend
