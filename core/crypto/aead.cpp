/*
 * Encrypts and decrypts through OpenSSL's EVP interface. The in-place functions do the cipher
 * work, while encrypt_data and decrypt_data copy their input into a new vector and pass it to
 * them. Both directions run start, then run_updates, then the final call, but the tag is read
 * after that call when encrypting and set before it when decrypting. Each direction reports its
 * failures as one generic error, whichever step failed.
 */
#include "core/crypto/aead.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "core/secret_buffer.h"

namespace tarvek::core {
namespace {

// The only text EncryptionFailed carries: it names no reason, so nothing about the input leaks.
constexpr const char* cipher_refused_text = "cipher refused the input";

// EVP's update calls take an int length, so long inputs go through in pieces.
constexpr std::size_t update_chunk = std::size_t{1} << 30;

// Frees the context on every return path; OpenSSL also clears the key material it holds.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// in and out may start at the same address, and out needs room for in.size() bytes. An input of
// 2^30 + 5 bytes goes through as 2^30 and then 5; an empty one makes no call and succeeds.
bool run_updates(EVP_CIPHER_CTX* context, bool encrypting, std::span<const std::uint8_t> in, std::uint8_t* out) {
    for (std::size_t done = 0; done < in.size();) {
        const int piece = static_cast<int>(std::min(update_chunk, in.size() - done));
        int written = 0;
        const int ok = encrypting ? EVP_EncryptUpdate(context, out + done, &written, in.data() + done, piece)
                                  : EVP_DecryptUpdate(context, out + done, &written, in.data() + done, piece);
        if (ok != 1 || written != piece) return false;  // GCM is a stream mode: output matches input
        done += static_cast<std::size_t>(piece);
    }
    return true;
}

// The order matters: the cipher is chosen first, then the nonce length, and only then are key and
// nonce loaded under that length. The nonce comes as a bare pointer, so the caller must have made
// sure that nonce_size bytes are there.
bool start(EVP_CIPHER_CTX* context, bool encrypting, const Key& key, const std::uint8_t* nonce) {
    const auto init = encrypting ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
    return init(context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
           EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce_size), nullptr) == 1 &&
           init(context, nullptr, nullptr, key.bytes().data(), nonce) == 1;
}

}  // namespace

CoreResult<EncryptedData> encrypt_data(const Key& key, std::span<const std::uint8_t> plaintext) {
    return encrypt_data(key, plaintext, system_random());
}

CoreResult<EncryptedData> encrypt_data(const Key& key, std::span<const std::uint8_t> plaintext,
                                       RandomSource& random) {
    // Checked before the copy, so an oversized plaintext is refused without being read or
    // allocated for.
    if (plaintext.size() > gcm_max_plaintext) return make_unexpected(encryption_failed(cipher_refused_text));
    EncryptedData result;
    // Room for the tag is reserved up front; otherwise the resize below could move the vector and
    // leave a copy of the plaintext in freed memory.
    result.ciphertext.reserve(plaintext.size() + tag_size);
    result.ciphertext.assign(plaintext.begin(), plaintext.end());
    result.ciphertext.resize(plaintext.size() + tag_size);
    auto nonce = encrypt_in_place(key, result.ciphertext, random);
    if (!nonce) return make_unexpected(std::move(nonce).error());
    result.nonce = *nonce;
    return result;
}

CoreResult<std::array<std::uint8_t, nonce_size>> encrypt_in_place(const Key& key, std::span<std::uint8_t> data,
                                                                  RandomSource& random) {
    // The first test guards the second: with fewer than 16 bytes the unsigned subtraction would
    // wrap to a huge number.
    if (data.size() < tag_size || data.size() - tag_size > gcm_max_plaintext)
        return make_unexpected(encryption_failed(cipher_refused_text));
    const std::size_t length = data.size() - tag_size;
    std::array<std::uint8_t, nonce_size> nonce{};
    // Drawn here on each call instead of being accepted from the caller: two messages under one
    // key and nonce would reveal the XOR of their plaintexts and help in forging tags.
    random.fill(nonce);

    // GCM is a stream mode: each byte is encrypted where it lies.
    CipherContext context(EVP_CIPHER_CTX_new());
    int final_length = 0;
    // The chain stops at the first failure. The tag exists only once the final call has run, and
    // it goes right behind the ciphertext: for 5 bytes of plaintext in a 21-byte span, at offset
    // 5.
    const bool ok = context && start(context.get(), true, key, nonce.data()) &&
                    run_updates(context.get(), true, data.first(length), data.data()) &&
                    EVP_EncryptFinal_ex(context.get(), data.data() + length, &final_length) == 1 && final_length == 0 &&
                    EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag_size),
                                        data.data() + length) == 1;
    if (!ok) return make_unexpected(encryption_failed(cipher_refused_text));
    return nonce;
}

CoreResult<std::vector<std::uint8_t>> decrypt_data(const Key& key, std::span<const std::uint8_t> nonce,
                                                   std::span<const std::uint8_t> ciphertext) {
    std::vector<std::uint8_t> data;
    data.reserve(ciphertext.size());
    data.assign(ciphertext.begin(), ciphertext.end());
    // Works on the copy, so the caller's ciphertext stays as it was whatever the outcome.
    auto opened = decrypt_in_place(key, nonce, data);
    if (!opened) return make_unexpected(std::move(opened).error());
    // Cuts off the tag, which decrypt_in_place leaves behind the plaintext: 21 bytes become 5.
    data.resize(*opened);
    return data;
}

CoreResult<std::size_t> decrypt_in_place(const Key& key, std::span<const std::uint8_t> nonce, std::span<std::uint8_t> data) {
    // The nonce length has to be checked here, because start receives just a pointer. Wiping on
    // this path too gives callers one rule: after a failure the contents are gone.
    if (nonce.size() != nonce_size || data.size() < tag_size) {
        wipe_secret(data.data(), data.size());
        return make_unexpected(decryption_failed());
    }
    const std::size_t body_size = data.size() - tag_size;
    std::uint8_t tag[tag_size];
    std::copy(data.end() - tag_size, data.end(), tag);

    // GCM is a stream mode: each byte is decrypted where it lies.
    CipherContext context(EVP_CIPHER_CTX_new());
    int final_length = 0;
    // The updates write plaintext into data before anything is verified; the final call compares
    // the tag, which must therefore be set before it. Until that call returns 1, the bytes in data
    // must not be used.
    const bool ok = context && start(context.get(), false, key, nonce.data()) &&
                    run_updates(context.get(), false, std::span<const std::uint8_t>(data.data(), body_size), data.data()) &&
                    EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag_size), tag) == 1 &&
                    EVP_DecryptFinal_ex(context.get(), data.data() + body_size, &final_length) == 1;
    if (!ok) {
        // Unauthenticated bytes never leave this function, not even in freed memory.
        wipe_secret(data.data(), data.size());
        return make_unexpected(decryption_failed());
    }
    return body_size;
}

}  // namespace tarvek::core
