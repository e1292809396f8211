#pragma once
// Options of the password and passphrase generators, read from command arguments.

#include <cstdint>
#include <string>

namespace tarvek::core {

struct PasswordOptions {
    std::uint64_t length = 0;
    bool uppercase = false;
    bool lowercase = false;
    bool numbers = false;
    bool symbols = false;
    bool exclude_ambiguous = false;  // letter and digit alphabets without look-alikes
};

struct PassphraseOptions {
    std::uint64_t word_count = 0;  // at least 2 words are always used
    std::string separator;         // between words and before the number; may be empty
    bool capitalize = false;
    bool include_number = false;   // the separator and a number from 10 to 98
    bool include_symbol = false;   // one symbol at the very end
};

}  // namespace tarvek::core
