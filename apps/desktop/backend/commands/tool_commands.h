#pragma once
// The tool commands: generators, TOTP codes and the two halves of the breached-password check.
// Each is one call into the vault library; none touches the shared state.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/crypto/breach/breach.h"
#include "core/crypto/generator/options.h"
#include "core/crypto/totp/totp.h"
#include "core/result.h"

namespace tarvek::backend {

std::string generate_random_password(const core::PasswordOptions& options);
std::string generate_passphrase(const core::PassphraseOptions& options);

// The code and the seconds left at now; fails with the TOTP error's display text.
core::Result<core::TotpCode, std::string> get_totp_token(const std::string& secret,
                                                        std::chrono::system_clock::time_point now);

core::HibpHashParts get_password_hibp_hashes(const std::string& password);
std::optional<std::uint64_t> parse_hibp_matches(const std::string& response_body, const std::string& suffix);

}  // namespace tarvek::backend
