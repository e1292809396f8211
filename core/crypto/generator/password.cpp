/*
 * Builds a password in three steps that share one RandomSource: a character from each chosen
 * class, filling from the joined alphabets up to the length, then a shuffle. The first step
 * guarantees that each class appears, and the shuffle hides which positions it filled. Changing
 * the order of the steps or classes changes the result for a given source.
 */
#include "core/crypto/generator/password.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "core/crypto/generator/uniform_index.h"

namespace tarvek::core {

namespace {

// The order of each alphabet fixes which character a drawn index selects.
constexpr std::string_view kCapitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kCapitalsClear = "ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr std::string_view kSmall = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kSmallClear = "abcdefghijkmnopqrstuvwxyz";
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kDigitsClear = "23456789";
constexpr std::string_view kSymbols = "!@#$%&*+-=";

}  // namespace

std::string build_password(const PasswordOptions& options) { return build_password(options, system_random()); }

std::string build_password(const PasswordOptions& options, RandomSource& source) {
    const bool clear = options.exclude_ambiguous;
    const std::pair<bool, std::string_view> classes[] = {
        {options.uppercase, clear ? kCapitalsClear : kCapitals},
        {options.lowercase, clear ? kSmallClear : kSmall},
        {options.numbers, clear ? kDigitsClear : kDigits},
        {options.symbols, kSymbols},
    };

    std::string pool;
    std::string out;
    for (const auto& [chosen, alphabet] : classes) {
        if (!chosen) continue;
        pool += alphabet;
        out += alphabet[uniform_index(source, alphabet.size())];
    }
    // With no class chosen the whole a-z serves, look-alikes included.
    if (pool.empty()) pool = kSmall;

    // The class characters are never cut: length 2 with three classes gives 3.
    const std::uint64_t target = std::max<std::uint64_t>(options.length, out.size());
    out.reserve(target);
    while (out.size() < target) out += pool[uniform_index(source, pool.size())];

    // Fisher-Yates from the end: position i swaps with one of 0 to i, itself included. Texts of 0
    // or 1 characters draw nothing.
    for (std::size_t i = out.size(); i-- > 1;) {
        std::swap(out[i], out[uniform_index(source, i + 1)]);
    }
    return out;
}

}  // namespace tarvek::core
