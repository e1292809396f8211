// Feeds arbitrary text to the import entry point, so both the CSV reader and the plain-text parser
// run on it, and checks what every import must keep true.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "core/importers/kaspersky/kaspersky_import.h"

namespace {

using namespace tarvek::core;

class ZeroRandom : public RandomSource {
public:
    void fill(std::span<std::uint8_t> out) override {
        for (auto& byte : out) byte = 0;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Vault vault;
    ZeroRandom random;
    const DateTime now{1'765'880'000, 0};
    const VaultFolder folder = VaultFolder::custom("f");
    const std::size_t count = import_kaspersky(text, vault, folder, now, random);
    if (count != vault.items.size()) std::abort();
    for (const auto& item : vault.items) {
        if (item.tags.size() != 1 || item.folder != folder || item.created_at != now) std::abort();
        if (item_data_category(item.data) != item.category) std::abort();
    }
    return 0;
}
