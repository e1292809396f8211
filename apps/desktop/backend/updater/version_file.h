#pragma once
// The maker's version file: one JSON value, of which an object's text members "passwords" (the newest
// version) and "releasedAt" (its release date) matter.

#include <optional>
#include <string>
#include <string_view>

#include "core/json/json_error.h"
#include "core/result.h"

namespace tarvek::backend {

struct VersionFile {
    std::optional<std::string> latest_version;  // "passwords" when it is text
    std::optional<std::string> released_at;     // "releasedAt" when it is text
};

// Exactly one JSON value with only blanks after it. A member of another type counts as absent (the
// last of repeated keys decides), other members are ignored, and a value that is not an object holds
// neither member.
core::Result<VersionFile, core::JsonError> read_version_file(std::string_view text);

}  // namespace tarvek::backend
