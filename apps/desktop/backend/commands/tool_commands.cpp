/*
 * Forwards each request to the vault library and returns its result, keeping nothing between
 * calls. Only the TOTP path changes what comes back, turning a typed error into display text. The
 * breach check takes two calls with the lookup left to the caller in between.
 */
#include "apps/desktop/backend/commands/tool_commands.h"

#include "core/core_error.h"
#include "core/crypto/generator/passphrase.h"
#include "core/crypto/generator/password.h"

namespace tarvek::backend {

std::string generate_random_password(const core::PasswordOptions& options) { return core::build_password(options); }

std::string generate_passphrase(const core::PassphraseOptions& options) { return core::build_passphrase(options); }

core::Result<core::TotpCode, std::string> get_totp_token(const std::string& secret,
                                                        std::chrono::system_clock::time_point now) {
    auto code = core::totp_at_clock(secret, now);
    if (!code) return core::make_unexpected(core::core_error_text(code.error()));
    return std::move(code).value();
}

core::HibpHashParts get_password_hibp_hashes(const std::string& password) { return core::hibp_hash_parts(password); }

// The suffix has to come from the same password's hash parts as the request that produced this
// response body.
std::optional<std::uint64_t> parse_hibp_matches(const std::string& response_body, const std::string& suffix) {
    return core::find_hibp_count(response_body, suffix);
}

}  // namespace tarvek::backend
