/*
 * Turns a secret as typed by a user into a one-time code and the seconds it stays valid. The clock
 * time is first checked against the epoch and cut to whole seconds; then the secret is normalised
 * and decoded to key bytes, and the number of the time step is signed with HMAC-SHA1 and reduced
 * to decimal digits. Bad input comes back as a totp error, while a failing HMAC ends the process.
 */
#include "core/crypto/totp/totp.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "core/text/unicode.h"
#include "core/text/utf8.h"

namespace tarvek::core {

std::string normalize_totp_secret(std::string_view secret) {
    std::string out;
    out.reserve(secret.size());
    std::size_t pos = 0;
    while (pos < secret.size()) {
        // Decoding moves pos past the character, so its start is kept to copy a multi-byte
        // character whole.
        const std::size_t start = pos;
        const auto cp = decode_utf8_at(secret, pos);
        if (!cp) {
            // An invalid byte is no separator: keep it so decoding reports it.
            out += secret[pos++];
            continue;
        }
        if (*cp == U'-' || is_white_space(*cp)) continue;
        if (*cp >= U'a' && *cp <= U'z') {
            out += static_cast<char>(*cp - U'a' + U'A');
        } else {
            out.append(secret.substr(start, pos - start));
        }
    }
    return out;
}

CoreResult<std::vector<std::uint8_t>> base32_decode(std::string_view secret) {
    const std::string text = normalize_totp_secret(secret);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 5 / 8);
    // pending counts the bits not yet written out, 0 to 7. Older bits shift out of the top of the
    // accumulator or are cut by the cast to a byte, so it needs no clearing.
    std::uint32_t accumulator = 0;
    std::uint32_t pending = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const auto cp = decode_utf8_at(text, pos);
        if (!cp) {
            // The error text must stay valid UTF-8, so a stray byte is shown as U+FFFD.
            return make_unexpected(totp_error("Caractere Base32 inválido: \xEF\xBF\xBD"));
        }
        if (*cp == U'=') break;
        std::uint32_t value = 0;
        if (*cp >= U'A' && *cp <= U'Z') {
            value = *cp - U'A';
        } else if (*cp >= U'2' && *cp <= U'7') {
            value = *cp - U'2' + 26;
        } else {
            return make_unexpected(
                totp_error("Caractere Base32 inválido: " + std::string(text.substr(start, pos - start))));
        }
        accumulator = (accumulator << 5) | value;
        // Five new bits complete a byte once three are waiting. For "MY", M is 12 and Y is 24: the
        // accumulator holds 408 with 10 bits, and 408 >> 2 is 102, the letter f. The 2 bits left
        // at the end are dropped.
        if (pending >= 3) {
            bytes.push_back(static_cast<std::uint8_t>(accumulator >> (pending - 3)));
            pending -= 3;
        } else {
            pending += 5;
        }
    }
    return bytes;
}

CoreResult<TotpCode> totp_at(std::string_view secret, std::uint64_t time, std::uint64_t step, std::uint32_t digits) {
    assert(step > 0 && digits >= 1 && digits <= 9);  // 10^digits must fit 32 bits
    auto key = base32_decode(secret);
    if (!key) return make_unexpected(std::move(key).error());
    if (key->empty()) return make_unexpected(totp_error("Chave secreta TOTP vazia"));

    const std::uint64_t counter = time / step;
    const std::uint64_t remainder = time % step;
    std::array<std::uint8_t, 8> message{};
    for (std::size_t i = 0; i < message.size(); ++i) {
        // The counter goes in with its highest byte first: time 59 with step 30 is counter 1,
        // seven zero bytes and then 1.
        message[i] = static_cast<std::uint8_t>(counter >> (8 * (7 - i)));
    }

    std::array<std::uint8_t, EVP_MAX_MD_SIZE> mac{};
    unsigned int mac_length = 0;
    if (HMAC(EVP_sha1(), key->data(), static_cast<int>(key->size()), message.data(), message.size(), mac.data(),
             &mac_length) == nullptr ||
        mac_length != 20) {
        // HMAC-SHA1 over a few bytes only fails when the crypto library itself is broken.
        std::fputs("HMAC-SHA1 failed in the crypto library\n", stderr);
        std::abort();
    }

    // The low four bits give an offset of 0 to 15, so the four bytes read from there end at index
    // 18 at most, within the 20 of the MAC.
    const std::size_t offset = mac[19] & 0x0F;
    const std::uint32_t value = (static_cast<std::uint32_t>(mac[offset] & 0x7F) << 24) |
                                (static_cast<std::uint32_t>(mac[offset + 1]) << 16) |
                                (static_cast<std::uint32_t>(mac[offset + 2]) << 8) | mac[offset + 3];
    std::uint32_t modulus = 1;
    for (std::uint32_t i = 0; i < digits; ++i) modulus *= 10;

    std::string code = std::to_string(value % modulus);
    // The remainder has at most `digits` digits, so the count of zeros cannot go below zero: 81804
    // with 6 digits becomes "081804".
    code.insert(0, digits - code.size(), '0');
    return TotpCode{.code = std::move(code), .seconds_left = step - remainder};
}

CoreResult<TotpCode> totp_at_clock(std::string_view secret, std::chrono::system_clock::time_point now) {
    const auto since_epoch = now.time_since_epoch();
    // This tests the full duration, because the cast to seconds cuts towards zero and would turn
    // half a second before the epoch into time 0.
    if (since_epoch < std::chrono::system_clock::duration::zero()) {
        return make_unexpected(totp_error("second time provided was later than self"));
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
    return totp_at(secret, static_cast<std::uint64_t>(seconds), 30, 6);
}

CoreResult<TotpCode> current_totp(std::string_view secret) {
    return totp_at_clock(secret, std::chrono::system_clock::now());
}

}  // namespace tarvek::core
