// Fuzz target for the vault text reader: any input either fails with a positioned error, or gives a
// vault whose written text reads back to the same vault and is written again unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/models/vault_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = tarvek::core::parse_vault_json(text);
    if (!parsed) {
        if (!parsed.error().position) std::abort();
        return 0;
    }
    const std::string written = tarvek::core::vault_to_json(*parsed);
    const auto again = tarvek::core::parse_vault_json(written);
    if (!again || !(*again == *parsed)) std::abort();
    if (tarvek::core::vault_to_json(*again) != written) std::abort();
    return 0;
}
