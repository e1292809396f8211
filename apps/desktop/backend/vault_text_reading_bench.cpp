// Reading a vault's decrypted text of the first argument's number of items on a crew of the second's
// threads (none: the whole text on the caller's thread, as below the size from which the runs are read):
// where the runs begin to pay. The crew and its room are made ahead, as an unlock makes them while the
// key is derived; dropping what was read is not timed.

#include <benchmark/benchmark.h>

#include "apps/desktop/backend/vault_text_reading.h"
#include "core/models/vault_json.h"
#include "core/testing/sample_vault.h"

namespace tarvek::backend {
namespace {

void BM_ReadVaultTextOnThreads(benchmark::State& run) {
    const std::string text = core::vault_to_json(core::testing::sample_vault("Bancada", static_cast<std::size_t>(run.range(0))));
    TaskCrew crew(static_cast<std::size_t>(run.range(1)));
    for (auto _ : run) {
        // As an unlock has them by the time the text is decrypted: the text in its room, the room ahead.
        run.PauseTiming();
        core::SecretBuffer room(text);
        RoomAhead ahead = make_room_ahead(crew, text.size());
        run.ResumeTiming();
        auto read = read_vault_text(crew, room, text.size(), std::move(ahead));
        if (!read) run.SkipWithError("the text did not read");
        benchmark::DoNotOptimize(read);
        run.PauseTiming();
        read = core::make_unexpected(core::JsonError{});
        run.ResumeTiming();
    }
    run.counters["text_kib"] = static_cast<double>(text.size()) / 1024.0;
}
BENCHMARK(BM_ReadVaultTextOnThreads)
    ->ArgsProduct({{1'000, 1'500, 3'000}, {0, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tarvek::backend
