// save_vault of a 10,000-item vault through the dispatcher, from the request's JSON text as the bridge
// hands it over, against the disk work every save must do (write and fsync the new file, copy the old
// one to a backup, rename, fsync the folder). Target: save_over_disk_floor at most 3.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/bench_disk_floor.h"
#include "apps/desktop/backend/dispatch.h"
#include "apps/desktop/backend/open_vault_fixture.h"
#include "core/models/vault_json.h"
#include "core/testing/sample_vault.h"

namespace tarvek::backend {
namespace {

using bench::disk_floor;
using bench::read_file;
using bench::write_file;

constexpr std::size_t bench_items = 10'000;

class NoLauncher final : public UrlLauncher {
public:
    AppResult<void> launch(const std::string&) override { return {}; }
};

void BM_SaveRequestOverDiskFloor(benchmark::State& run) {
    OpenVaultFixture fixture(core::testing::sample_vault("Bancada", bench_items));
    const std::string request = R"({"cmd":"save_vault","args":{"vault":)" + core::vault_to_json(fixture.vault) + "}}";
    const auto floor_file = fixture.dir.path() / "floor.zvault";
    const std::string file_bytes = read_file(fixture.state->vault_path);
    write_file(floor_file, file_bytes, false);

    NoLauncher launcher;
    Runtime runtime(1, 1);
    std::int64_t second = 1'781'000'000;
    CommandServices services{.state = *fixture.state, .runtime = runtime, .url_launcher = launcher,
                             .clock = [&second] { return test_instant(++second); }};
    std::chrono::steady_clock::duration floor{}, save{};
    for (auto _ : run) {
        core::SecretBuffer text(request);  // the bridge's own copy, made before the worker gets it
        bool ok = false;
        const auto start = std::chrono::steady_clock::now();
        disk_floor(floor_file, file_bytes);
        const auto floored = std::chrono::steady_clock::now();
        dispatch_command({.name = "save_vault",
                          .args = CommandPayload::message(std::move(text), "invalid"),
                          .responder = Responder([&ok](CommandAnswer answer) { ok = answer.ok; })},
                         services);
        const auto saved = std::chrono::steady_clock::now();
        if (!ok) run.SkipWithError("save failed");
        floor += floored - start;
        save += saved - floored;
        run.PauseTiming();
        for (const auto& entry : std::filesystem::directory_iterator(fixture.dir.path()))
            if (entry.path().extension() == ".bak") std::filesystem::remove(entry.path());
        run.ResumeTiming();
    }
    run.counters["floor_ms"] = std::chrono::duration<double, std::milli>(floor).count() / static_cast<double>(run.iterations());
    run.counters["save_ms"] = std::chrono::duration<double, std::milli>(save).count() / static_cast<double>(run.iterations());
    run.counters["save_over_disk_floor"] = static_cast<double>(save.count()) / static_cast<double>(floor.count());
}
BENCHMARK(BM_SaveRequestOverDiskFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
}  // namespace tarvek::backend
