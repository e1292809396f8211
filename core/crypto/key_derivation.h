#pragma once
// The vault key from the master password: Argon2id (RFC 9106) with parameters fixed by the vault format,
// which stores none of them.

#include <cstdint>
#include <span>
#include <string_view>

#include "core/core_error.h"
#include "core/crypto/key.h"

namespace tarvek::core {

inline constexpr std::uint32_t argon2_memory_kib = 65536;
inline constexpr std::uint32_t argon2_passes = 3;
inline constexpr std::uint32_t argon2_lanes = 2;

// The password's UTF-8 bytes are used as they stand (no trimming or normalisation). The two lanes are
// filled in parallel on two short-lived threads that libargon2 starts and joins within the call; the
// working memory is wiped before it is freed. Fails with KeyDerivation ("salt is too short" under 8 bytes, "salt is too long",
// "password is too long" past 4294967295 bytes); the same inputs always give the same key.
CoreResult<Key> derive_key(std::string_view password, std::span<const std::uint8_t> salt);

}  // namespace tarvek::core
