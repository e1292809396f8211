/*
 * Hashes a password, splits the digest's hex digits in two, and looks the second piece up in a
 * range answer. The two public functions share no state: the caller carries the suffix from one to
 * the other along with the body. The lookup walks the body once, and a line it cannot use is
 * skipped instead of ending the search.
 */
#include "core/crypto/breach/breach.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "core/text/hex.h"
#include "core/text/unicode.h"

namespace tarvek::core {

HibpHashParts hibp_hash_parts(std::string_view password) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int digest_length = 0;
    if (EVP_Digest(password.data(), password.size(), digest.data(), &digest_length, EVP_sha1(), nullptr) != 1 ||
        digest_length != 20) {
        // SHA-1 only fails when the crypto library itself is broken; there is no error result.
        std::fputs("SHA-1 failed in the crypto library\n", stderr);
        std::abort();
    }
    std::string text;
    text.reserve(40);
    append_hex(text, std::span(digest.data(), digest_length), HexCase::upper);
    return {.prefix = text.substr(0, 5), .suffix = text.substr(5)};
}

namespace {

char fold_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold_ascii(a[i]) != fold_ascii(b[i])) return false;
    }
    return true;
}

// An optional "+" and one or more ASCII digits, at most 2^64 - 1. Written by hand so that
// blanks, signs and overflow are refused exactly (strtoull accepts leading blanks and "-").
std::optional<std::uint64_t> parse_count(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so the sum cannot wrap. After 1844674407370955161, digit 5
        // gives a limit of 1844674407370955161 and passes; digit 6 gives 1844674407370955160 and
        // is refused.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

std::optional<std::uint64_t> find_hibp_count(std::string_view body, std::string_view suffix) {
    const std::string wanted = to_upper_full(suffix);
    std::size_t start = 0;
    while (start < body.size()) {
        const std::size_t line_feed = body.find('\n', start);
        const bool ended = line_feed != std::string_view::npos;
        std::string_view line = body.substr(start, ended ? line_feed - start : std::string_view::npos);
        // Moves on before any `continue` below, or a skipped line would be read forever. A last
        // line without a line feed sets start to the body's end and so ends the loop.
        start = ended ? line_feed + 1 : body.size();
        if (ended && !line.empty() && line.back() == '\r') line.remove_suffix(1);

        line = trim_white_space(line);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        if (!equal_ignoring_ascii_case(line.substr(0, colon), wanted)) continue;
        // A matching line with a malformed count does not end the search, as a later line may list
        // the suffix properly. The test is for presence, so a count of 0 is returned.
        if (const auto count = parse_count(line.substr(colon + 1))) return count;
    }
    return std::nullopt;
}

}  // namespace tarvek::core
