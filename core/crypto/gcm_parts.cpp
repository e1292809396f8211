#include "core/crypto/gcm_parts.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "core/secret_buffer.h"

namespace tarvek::core {
namespace {

constexpr std::size_t block = 16;
// A part goes through in pieces that stay in the cache between its hashing and its decryption.
constexpr std::size_t piece = 64 * 1024;

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// An element of GF(2^128) in GCM's bit order: byte 0's high bit is the first coefficient.
struct Field {
    std::uint64_t high = 0;  // bytes 0 to 7, big-endian
    std::uint64_t low = 0;   // bytes 8 to 15

    void wipe() noexcept { wipe_secret(this, sizeof *this); }
};

constexpr Field field_one{std::uint64_t{1} << 63, 0};

Field field_of(const std::uint8_t* bytes) {
    Field f;
    for (int i = 0; i < 8; ++i) f.high = f.high << 8 | bytes[i];
    for (int i = 8; i < 16; ++i) f.low = f.low << 8 | bytes[i];
    return f;
}

Field operator^(Field a, Field b) { return {a.high ^ b.high, a.low ^ b.low}; }

// The product as GCM defines it (SP 800-38D, algorithm 1), without branches on the secret bits.
Field multiply(Field x, Field y) {
    Field z, v = y;
    for (int i = 0; i < 128; ++i) {
        const std::uint64_t bit = i < 64 ? x.high >> (63 - i) & 1 : x.low >> (127 - i) & 1;
        const std::uint64_t take = 0 - bit;
        z.high ^= v.high & take;
        z.low ^= v.low & take;
        const std::uint64_t carry = 0 - (v.low & 1);
        v.low = v.low >> 1 | v.high << 63;
        v.high = v.high >> 1 ^ (std::uint64_t{0xE1} << 56 & carry);
    }
    return z;
}

Field power(Field base, std::uint64_t exponent) {
    Field result = field_one;
    while (exponent != 0) {
        if (exponent & 1) result = multiply(result, base);
        base = multiply(base, base);
        exponent >>= 1;
    }
    base.wipe();
    return result;
}

// GHASH's closing block: the lengths in bits of the associated data (a part, for its GMAC) and of the
// ciphertext (the message, which has no associated data).
Field lengths_block(std::uint64_t associated_bytes, std::uint64_t ciphertext_bytes) {
    return {associated_bytes * 8, ciphertext_bytes * 8};
}

// E(K, block) for one block.
bool encrypt_block(const Key& key, const std::uint8_t* in, std::uint8_t* out) {
    CipherContext context(EVP_CIPHER_CTX_new());
    int written = 0;
    return context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_ecb(), nullptr, key.bytes().data(), nullptr) == 1 &&
           EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
           EVP_EncryptUpdate(context.get(), out, &written, in, static_cast<int>(block)) == 1 && written == static_cast<int>(block);
}

}  // namespace

GcmParts::GcmParts(const Key& key, std::span<const std::uint8_t, nonce_size> nonce, std::span<std::uint8_t> data)
    : key_(&key), data_(data), body_size_(data.size() - tag_size) {
    std::copy(nonce.begin(), nonce.end(), nonce_.begin());
}

CoreResult<GcmParts> GcmParts::cut(const Key& key, std::span<const std::uint8_t> nonce, std::span<std::uint8_t> data,
                                   std::size_t parts) {
    // Past GCM's limit the counter would run into the nonce.
    if (nonce.size() != nonce_size || data.size() < tag_size || data.size() - tag_size > gcm_max_plaintext) {
        wipe_secret(data.data(), data.size());
        return make_unexpected(decryption_failed());
    }
    GcmParts cut(key, nonce.first<nonce_size>(), data);
    const std::size_t blocks = (cut.body_size_ + block - 1) / block;
    const std::size_t part_blocks = (blocks + std::max<std::size_t>(parts, 1) - 1) / std::max<std::size_t>(parts, 1);
    for (std::size_t begin = 0; begin < cut.body_size_; begin += part_blocks * block)
        cut.parts_.push_back({.begin = begin, .end = std::min(begin + part_blocks * block, cut.body_size_)});
    return cut;
}

void GcmParts::decrypt(std::size_t i) noexcept {
    Part& part = parts_[i];
    // The counter of the message's first block is 2 (1 makes the tag's mask); a part starts at its own.
    std::array<std::uint8_t, block> counter{};
    std::copy(nonce_.begin(), nonce_.end(), counter.begin());
    const std::uint64_t first_counter = 2 + part.begin / block;
    for (int b = 0; b < 4; ++b) counter[block - 1 - b] = static_cast<std::uint8_t>(first_counter >> (8 * b));

    CipherContext hashing(EVP_CIPHER_CTX_new());
    CipherContext counting(EVP_CIPHER_CTX_new());
    bool ok = hashing && counting &&
              EVP_EncryptInit_ex(hashing.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(hashing.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce_size), nullptr) == 1 &&
              EVP_EncryptInit_ex(hashing.get(), nullptr, nullptr, key_->bytes().data(), nonce_.data()) == 1 &&
              EVP_DecryptInit_ex(counting.get(), EVP_aes_256_ctr(), nullptr, key_->bytes().data(), counter.data()) == 1;
    for (std::size_t at = part.begin; ok && at < part.end; at += piece) {
        std::uint8_t* bytes = data_.data() + at;
        const int length = static_cast<int>(std::min(piece, part.end - at));
        int written = 0;
        // The ciphertext is hashed before it is decrypted over.
        ok = EVP_EncryptUpdate(hashing.get(), nullptr, &written, bytes, length) == 1 &&
             EVP_DecryptUpdate(counting.get(), bytes, &written, bytes, length) == 1 && written == length;
    }
    std::uint8_t none[block];
    int final_length = 0;
    ok = ok && EVP_EncryptFinal_ex(hashing.get(), none, &final_length) == 1 &&
         EVP_CIPHER_CTX_ctrl(hashing.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag_size), part.gmac.data()) == 1;
    part.done = ok;
    wipe_secret(counter.data(), counter.size());
}

CoreResult<std::size_t> GcmParts::check() {
    const auto refuse = [this] {
        wipe_secret(data_.data(), data_.size());
        for (Part& part : parts_) wipe_secret(part.gmac.data(), part.gmac.size());
        return make_unexpected(decryption_failed());
    };
    if (!std::all_of(parts_.begin(), parts_.end(), [](const Part& part) { return part.done; })) return refuse();

    // H = E(K, 0) and the tag's mask E(K, J0), J0 = nonce || 1.
    std::array<std::uint8_t, block> in{}, out{};
    if (!encrypt_block(*key_, in.data(), out.data())) return refuse();
    Field h = field_of(out.data());
    std::copy(nonce_.begin(), nonce_.end(), in.begin());
    in[block - 1] = 1;
    if (!encrypt_block(*key_, in.data(), out.data())) return refuse();
    Field mask = field_of(out.data());

    // A part's GMAC, its mask taken off, is GHASH over its blocks and its closing block: the sum of
    // its blocks times H to the powers from its length + 1 down to 2, plus its closing block times H.
    // Without the closing block, and times H to the number of blocks after it, it is the part's share
    // of the message's GHASH, whose own closing block counts the ciphertext.
    Field sum = multiply(lengths_block(0, body_size_), h);
    const std::size_t blocks = (body_size_ + block - 1) / block;
    for (Part& part : parts_) {
        // With the tag, a part's GMAC tells of H: it goes once used.
        Field share = field_of(part.gmac.data()) ^ mask ^ multiply(lengths_block(part.end - part.begin, 0), h);
        wipe_secret(part.gmac.data(), part.gmac.size());
        Field later = power(h, blocks - (part.end + block - 1) / block);
        sum = sum ^ multiply(share, later);
        share.wipe();
        later.wipe();
    }
    Field tag = sum ^ mask;
    std::array<std::uint8_t, tag_size> computed{};
    for (int i = 0; i < 8; ++i) {
        computed[i] = static_cast<std::uint8_t>(tag.high >> (56 - 8 * i));
        computed[8 + i] = static_cast<std::uint8_t>(tag.low >> (56 - 8 * i));
    }
    const bool same = CRYPTO_memcmp(computed.data(), data_.data() + body_size_, tag_size) == 0;
    for (Field* f : {&h, &mask, &sum, &tag}) f->wipe();
    wipe_secret(out.data(), out.size());
    wipe_secret(computed.data(), computed.size());
    if (!same) return refuse();
    return body_size_;
}

}  // namespace tarvek::core
