// A large CSV export (100,000 logins) imported into an empty vault through the product's entry point.

#include <benchmark/benchmark.h>

#include <string>

#include "core/importers/kaspersky/kaspersky_import.h"

namespace tarvek::core {
namespace {

constexpr int export_rows = 100'000;

std::string make_csv_export(int rows) {
    std::string text = "Website name,Website URL,Login,Password,Comment\r\n";
    for (int i = 0; i < rows; ++i) {
        const std::string n = std::to_string(i);
        text += "Site " + n + ",https://site" + n + ".example.com/login,user" + n + "@example.com,\"p,w\"\"" + n +
                "\",\"note " + n + "\nsecret=JBSWY3DPEHPK3PXP&issuer=x\"\r\n";
    }
    return text;
}

void BM_ImportKasperskyCsv(benchmark::State& state) {
    const std::string text = make_csv_export(export_rows);
    const VaultFolder folder = VaultFolder::builtin(FolderKind::personal);
    for (auto _ : state) {
        Vault vault;
        const std::size_t count = import_kaspersky(text, vault, folder);
        if (count != static_cast<std::size_t>(export_rows)) state.SkipWithError("not every row was imported");
        benchmark::DoNotOptimize(vault.items.data());
    }
    state.SetItemsProcessed(state.iterations() * export_rows);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ImportKasperskyCsv)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvek::core
