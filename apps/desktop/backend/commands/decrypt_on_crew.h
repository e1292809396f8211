#pragma once
// A large vault's text decrypted in place by a crew of threads, a part each, and checked as one message
// before any of it is read.

#include <cstdint>
#include <span>
#include <string_view>

#include "apps/desktop/backend/task_crew.h"
#include "core/core_error.h"
#include "core/crypto/key.h"
#include "core/secret_buffer.h"

namespace tarvek::backend {

// As core::decrypt_vault_text: the text in the ciphertext's own bytes, or DecryptionFailed with them wiped.
core::CoreResult<std::string_view> decrypt_vault_text_on(TaskCrew& crew, std::span<const std::uint8_t> nonce,
                                                         core::SecretBuffer& ciphertext, const core::Key& key);

}  // namespace tarvek::backend
