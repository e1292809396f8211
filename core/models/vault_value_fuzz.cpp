// Fuzz target for the road a vault takes from the page: the bridge's parsed value, read as a vault, written
// as the file's text and read back by the file's reader must give the same vault, written again unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/models/vault_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return 0;
    const auto vault = tarvek::core::vault_from_json_value(value);
    if (!vault) return 0;
    const std::string written = tarvek::core::vault_to_json(*vault);
    const auto reread = tarvek::core::parse_vault_json(written);
    if (!reread || !(*reread == *vault)) std::abort();
    if (tarvek::core::vault_to_json(*reread) != written) std::abort();
    return 0;
}
