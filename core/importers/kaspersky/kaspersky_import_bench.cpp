// A large CSV export (100,000 logins) imported into an empty vault through the product's entry point,
// alone and against CPython's csv.reader over the same text in the same iterations
// (target: import_over_python_csv at most 0.33).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "core/importers/kaspersky/kaspersky_import.h"
#include "core/testing/scratch_folder.h"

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

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds CPython's csv.reader took over the file (the script beside this file times only the reader),
// or a negative number when it could not run or read a different number of records.
double python_csv_seconds(const std::filesystem::path& export_file, int records) {
    const auto script = std::filesystem::path(__FILE__).parent_path() / "csv_reader_reference.py";
    const std::string command = "python3 '" + script.string() + "' '" + export_file.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
    if (!pipe) return -1;
    int read_records = 0;
    double seconds = -1;
    if (std::fscanf(pipe.get(), "%d %lf", &read_records, &seconds) != 2 || read_records != records) return -1;
    return seconds;
}

void BM_ImportOverPythonCsvReader(benchmark::State& state) {
    const std::string text = make_csv_export(export_rows);
    const testing::ScratchFolder folder;
    testing::write_text(folder / "export.csv", text);
    const VaultFolder target = VaultFolder::builtin(FolderKind::personal);
    std::vector<double> import_seconds, python_seconds;
    {
        // Steady state on both sides: one import first, so this process's heap is already in place,
        // as the reader's is within the script's timed loop.
        Vault warm_up;
        import_kaspersky(text, warm_up, target);
    }
    for (auto _ : state) {
        {
            const auto start = std::chrono::steady_clock::now();
            Vault vault;
            const std::size_t count = import_kaspersky(text, vault, target);
            import_seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (count != static_cast<std::size_t>(export_rows)) state.SkipWithError("not every row was imported");
        }
        const double python = python_csv_seconds(folder / "export.csv", export_rows + 1);  // header included
        if (python < 0) {
            state.SkipWithError("python3 could not read the export");
            return;
        }
        python_seconds.push_back(python);
    }
    const double import_sum = std::accumulate(import_seconds.begin(), import_seconds.end(), 0.0);
    const double python_sum = std::accumulate(python_seconds.begin(), python_seconds.end(), 0.0);
    state.counters["import_ms"] = 1000 * import_sum / static_cast<double>(state.iterations());
    state.counters["python_csv_ms"] = 1000 * python_sum / static_cast<double>(state.iterations());
    state.counters["import_over_python_csv"] = import_sum / python_sum;
    // On a virtual machine a run now and then takes far longer on either side (memory the host took
    // back, a busy neighbour); the medians show the two without those runs.
    state.counters["median_import_ms"] = 1000 * median(import_seconds);
    state.counters["median_python_csv_ms"] = 1000 * median(python_seconds);
    state.counters["median_import_over_python_csv"] = median(import_seconds) / median(python_seconds);
}
BENCHMARK(BM_ImportOverPythonCsvReader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

}  // namespace
}  // namespace tarvek::core
