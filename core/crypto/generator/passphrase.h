#pragma once
// Word passphrases from the embedded Portuguese word list.

#include <string>
#include <string_view>
#include <vector>

#include "core/crypto/generator/options.h"
#include "core/random.h"

namespace tarvek::core {

// The 2048 words, split from the embedded list on first use (thread-safe) and shared read-only.
const std::vector<std::string_view>& passphrase_words();

// A passphrase from the OS generator. Never fails.
std::string build_passphrase(const PassphraseOptions& options);

// The same, drawing from `source`: the words, then the number, then the symbol.
std::string build_passphrase(const PassphraseOptions& options, RandomSource& source);

}  // namespace tarvek::core
