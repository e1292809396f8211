// Fuzz target for the envelope reader: any input either fails with a positioned error or gives an
// envelope that the writer turns into text which reads back to the same envelope; read leaving the
// ciphertext in the text, it fails or reads the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/models/vault_envelope.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = tarvek::core::parse_envelope_json(text);
    const auto in_text = tarvek::core::parse_envelope_in_text(text);
    if (in_text.has_value() != parsed.has_value()) std::abort();
    if (!parsed) {
        if (!parsed.error().position) std::abort();
        const auto& a = in_text.error();
        const auto& b = parsed.error();
        if (a.message != b.message || !a.position || a.position->line != b.position->line ||
            a.position->column != b.position->column)
            std::abort();
        return 0;
    }
    if (in_text->version != parsed->version || in_text->salt != parsed->salt || in_text->nonce != parsed->nonce ||
        in_text->ciphertext.text() != parsed->ciphertext)
        std::abort();
    std::string written;
    tarvek::core::write_envelope_json(*parsed, written);
    const auto again = tarvek::core::parse_envelope_json(written);
    if (!again || !(*again == *parsed)) std::abort();
    return 0;
}
