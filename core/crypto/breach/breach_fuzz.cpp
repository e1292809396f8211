// Range answers come from the network through the page: any bytes must be read without fault.
// Input: the suffix, a NUL byte, then the answer body.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/crypto/breach/breach.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view suffix = input.substr(0, split);
    const std::string_view body = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    (void)tarvek::core::find_hibp_count(body, suffix);

    const auto parts = tarvek::core::hibp_hash_parts(input);
    if (parts.prefix.size() != 5 || parts.suffix.size() != 35) std::abort();
    if ((parts.prefix + parts.suffix).find_first_not_of("0123456789ABCDEF") != std::string_view::npos) std::abort();
    return 0;
}
