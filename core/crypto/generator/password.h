#pragma once
// Random passwords: one character of each chosen class, filled from their joined pool, shuffled.

#include <string>

#include "core/crypto/generator/options.h"
#include "core/random.h"

namespace tarvek::core {

// A password from the OS generator. Never fails; longer than `length` only when fewer
// characters than chosen classes are asked for.
std::string build_password(const PasswordOptions& options);

// The same, drawing from `source`.
std::string build_password(const PasswordOptions& options, RandomSource& source);

}  // namespace tarvek::core
