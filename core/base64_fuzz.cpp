// Fuzz target for the strict Base64 decoder: whatever decodes must be the one canonical encoding of its
// bytes, and every byte string must survive encoding and decoding.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "core/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto decoded = tarvek::core::base64_decode(text)) {
        if (tarvek::core::base64_encode(*decoded) != text) std::abort();
    }
    const auto round_trip = tarvek::core::base64_decode(tarvek::core::base64_encode(std::span(data, size)));
    if (!round_trip || !std::equal(round_trip->begin(), round_trip->end(), data, data + size) ||
        round_trip->size() != size)
        std::abort();
    return 0;
}
