/*
 * Checks a detached Ed25519 signature over a run of bytes with OpenSSL. The sizes of the key and
 * the signature are checked first, then the raw key is wrapped for a verification context, and one
 * call checks the whole message. Each refusal has its own text.
 */
#include "apps/desktop/backend/updater/update_signature.h"

#include <memory>

#include <openssl/evp.h>

#include "core/base64.h"

namespace tarvek::backend {

namespace {

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

constexpr std::size_t public_key_size = 32;

}  // namespace

AppResult<void> verify_update_signature(std::span<const std::uint8_t> file,
                                        std::span<const std::uint8_t> signature,
                                        std::string_view public_key) {
    const auto key_bytes = core::base64_decode(public_key);
    if (!key_bytes || key_bytes->size() != public_key_size)
        return core::make_unexpected(std::string("a chave pública de atualização desta versão não é válida"));
    if (signature.size() != ed25519_signature_size)
        return core::make_unexpected(std::string("a assinatura não tem o tamanho de uma assinatura Ed25519"));

    PKey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key_bytes->data(), key_bytes->size()),
             EVP_PKEY_free);
    DigestContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Ed25519 does its own hashing, so the digest argument must be null; naming a digest would
    // make the setup fail.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return core::make_unexpected(std::string("a verificação de assinatura não pôde começar"));
    // OpenSSL returns 1 only for a match; a mismatch gives 0 and other errors may give a negative
    // number. Reading the result as a truth value would let a negative one count as a match.
    if (EVP_DigestVerify(context.get(), signature.data(), signature.size(), file.data(), file.size()) != 1)
        return core::make_unexpected(std::string("a assinatura não confere com o arquivo"));
    return {};
}

}  // namespace tarvek::backend
