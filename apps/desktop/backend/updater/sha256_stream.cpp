/*
 * Computes SHA-256 through an OpenSSL context kept behind a pointer, so the header needs no
 * OpenSSL types. The constructor starts the digest, update feeds it and finish closes it; an
 * OpenSSL failure in any of them aborts the program.
 */
#include "apps/desktop/backend/updater/sha256_stream.h"

#include <cstdlib>

#include <openssl/evp.h>

namespace tarvek::backend {

struct Sha256Stream::Context {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md{EVP_MD_CTX_new(), EVP_MD_CTX_free};
};

// A digest that cannot start or go on is a broken OpenSSL, not a bad download.
Sha256Stream::Sha256Stream() : context_(std::make_unique<Context>()) {
    if (!context_->md || EVP_DigestInit_ex(context_->md.get(), EVP_sha256(), nullptr) != 1) std::abort();
}

// Defaulted here, where Context is complete, because unique_ptr needs the full type to delete it.
// A moved-from stream has no context, so update and finish must not be called on it.
Sha256Stream::Sha256Stream(Sha256Stream&&) noexcept = default;
Sha256Stream& Sha256Stream::operator=(Sha256Stream&&) noexcept = default;
Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::update(std::string_view piece) {
    if (EVP_DigestUpdate(context_->md.get(), piece.data(), piece.size()) != 1) std::abort();
}

Sha256Digest Sha256Stream::finish() {
    Sha256Digest digest{};
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context_->md.get(), digest.data(), &size) != 1 || size != digest.size()) std::abort();
    return digest;
}

std::string sha256_hex(const Sha256Digest& digest) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(digest.size() * 2);
    for (const std::uint8_t byte : digest) {
        // High half first: 0x1f gives "1", then "f".
        out += hex[byte >> 4];
        out += hex[byte & 0x0f];
    }
    return out;
}

}  // namespace tarvek::backend
