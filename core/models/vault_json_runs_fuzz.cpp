// Fuzz target for reading a vault in runs of items: whenever the cut text reads (the frame and every
// run), the whole text reads too, to the same vault, and the runs' pieces write its very text back; a
// run is found as written exactly when its items write back its own bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/models/vault_json.h"
#include "core/secret_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the number of runs.
    const std::size_t run_count = 1 + data[0] % 8;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto cut = tarvek::core::cut_vault_text(text, run_count);
    if (!cut) return 0;
    auto frame = tarvek::core::parse_vault_json(cut->frame);
    if (!frame) return 0;
    tarvek::core::VaultItems items;
    std::string written;
    tarvek::core::SecretBuffer scratch;
    for (const std::string_view run : cut->runs) {
        const std::size_t before = items.size();
        items.resize(before + tarvek::core::count_vault_item_run(run));
        if (!tarvek::core::read_vault_item_run(run, std::span(items).subspan(before))) return 0;
        std::string piece;
        tarvek::core::write_vault_item_run(piece, std::span(items).subspan(before));
        const bool as_written = tarvek::core::is_written_item_run(run, std::span(items).subspan(before), scratch);
        if (as_written != (piece == run)) std::abort();
        if (!written.empty()) written += ',';
        written += piece;
    }
    const auto around = tarvek::core::vault_json_frame(*frame);
    frame->items = std::move(items);
    const auto whole = tarvek::core::parse_vault_json(text);
    if (!whole || !(*whole == *frame)) std::abort();
    if (around.head + written + around.tail != tarvek::core::vault_to_json(*whole)) std::abort();
    return 0;
}
