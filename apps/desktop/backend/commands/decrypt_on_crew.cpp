/*
 * Decrypts a vault's text in place, on the calling thread when it is short and in parts on the
 * crew from 256 KiB up.
 */
#include "apps/desktop/backend/commands/decrypt_on_crew.h"

#include "core/crypto/gcm_parts.h"
#include "core/vault_file.h"

namespace tarvek::backend {

namespace {

// Below this, one thread decrypts faster than a crew is woken.
constexpr std::size_t smallest_shared_text = 256 * 1024;

}  // namespace

core::CoreResult<std::string_view> decrypt_vault_text_on(TaskCrew& crew, std::span<const std::uint8_t> nonce,
                                                         core::SecretBuffer& ciphertext, const core::Key& key) {
    if (crew.size() < 2 || ciphertext.size() < smallest_shared_text) return core::decrypt_vault_text(nonce, ciphertext, key);
    auto parts = core::GcmParts::cut(key, nonce, ciphertext.bytes(), crew.size());
    if (!parts) return core::make_unexpected(std::move(parts).error());
    crew.run(parts->size(), [&parts](std::size_t i) { parts->decrypt(i); });
    // The tag covers the whole message, so it can be checked only after run has finished every
    // part.
    const auto length = parts->check();
    if (!length) return core::make_unexpected(length.error());
    // Cut to the text's length, because the buffer is longer than the text by the tag.
    return ciphertext.view().substr(0, *length);
}

}  // namespace tarvek::backend
