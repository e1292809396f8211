// Fuzz target for the envelope reader: any input either fails with a positioned error or gives an
// envelope that the writer turns into text which reads back to the same envelope.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/models/vault_envelope.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = tarvek::core::parse_envelope_json(text);
    if (!parsed) {
        if (!parsed.error().position) std::abort();
        return 0;
    }
    std::string written;
    tarvek::core::write_envelope_json(*parsed, written);
    const auto again = tarvek::core::parse_envelope_json(written);
    if (!again || !(*again == *parsed)) std::abort();
    return 0;
}
