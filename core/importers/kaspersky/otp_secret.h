#pragma once
// Finding a TOTP secret written inside free text, as in an otpauth address kept in a note.

#include <optional>
#include <string>
#include <string_view>

namespace tarvek::core {

// The text after the first "secret=" up to the next "&", White_Space character or the end,
// upper-cased with the full Unicode mapping. Nothing when there is no "secret=" or the result is
// shorter than 8 bytes.
std::optional<std::string> extract_otp_secret(std::string_view text);

}  // namespace tarvek::core
