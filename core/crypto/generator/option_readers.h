#pragma once
// Readers of the generator options from a command argument's parsed JSON value.

#include <cstdint>

#include <nlohmann/json_fwd.hpp>

#include "core/crypto/generator/options.h"
#include "core/json/json_error.h"
#include "core/result.h"

namespace tarvek::core {

// The generators grow their output up to these counts, so larger values from the page would
// exhaust memory; the page itself never asks for more than 32 characters or 6 words.
inline constexpr std::uint64_t kMaxPasswordLength = 4096;
inline constexpr std::uint64_t kMaxPassphraseWords = 512;

// Every key required, others ignored. Fails with the reader's message: a missing field, a value
// of the wrong type, a count above its cap, or a value that is not an object.
Result<PasswordOptions, JsonError> password_options_from_json_object(const nlohmann::json& value);
Result<PassphraseOptions, JsonError> passphrase_options_from_json_object(const nlohmann::json& value);

// Whichever form the value has: an object as above, an array as below.
Result<PasswordOptions, JsonError> password_options_from_json_value(const nlohmann::json& value);
Result<PassphraseOptions, JsonError> passphrase_options_from_json_value(const nlohmann::json& value);

// The fields in declaration order. Fails as above, or on too few or too many elements.
Result<PasswordOptions, JsonError> password_options_from_json_array(const nlohmann::json& value);
Result<PassphraseOptions, JsonError> passphrase_options_from_json_array(const nlohmann::json& value);

}  // namespace tarvek::core
