#pragma once
// Breached-password range queries: only the first five hex digits of the SHA-1 hash leave the program.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvek::core {

struct HibpHashParts {
    std::string prefix;  // first 5 upper-case hex digits of SHA-1, sent in the range request
    std::string suffix;  // the other 35, kept for the lookup
};

// SHA-1 of the password's exact bytes, split 5 + 35. Never fails.
HibpHashParts hibp_hash_parts(std::string_view password);

// The count of the first line "SUFFIX:COUNT" of a range answer that lists the suffix;
// none when no well-formed line does. Never fails.
std::optional<std::uint64_t> find_hibp_count(std::string_view body, std::string_view suffix);

}  // namespace tarvek::core
