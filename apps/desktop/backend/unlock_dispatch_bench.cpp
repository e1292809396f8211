// unlock_vault of a 10,000-item vault through the dispatcher, from the parsed arguments up to the
// answer text, against one key derivation measured beside it in the same iterations
// (target: unlock_over_derive at most 1.15).

#include <benchmark/benchmark.h>

#include <chrono>

#include "apps/desktop/backend/dispatch.h"
#include "core/base64.h"
#include "core/crypto/key_derivation.h"
#include "core/testing/sample_vault.h"
#include "core/testing/scratch_folder.h"
#include "core/vault_file.h"

namespace tarvek::backend {
namespace {

constexpr const char* bench_password = "Cavalo-Correto-Bateria-Grampo";
// Large enough that the work besides the key derivation shows up in the ratio.
constexpr std::size_t bench_items = 10'000;

void BM_UnlockThroughDispatcherOverDeriveKey(benchmark::State& run) {
    core::testing::ScratchFolder dir;
    const auto state = make_app_state(dir.path());
    auto envelope = core::seal_vault(core::testing::sample_vault("Bancada", bench_items), bench_password);
    if (!envelope || !core::save_vault_file(state->vault_path, *envelope).has_value()) {
        run.SkipWithError("could not prepare the vault file");
        return;
    }
    // The sealed envelope's own salt, so the derivation timed alone takes the same password and
    // salt as the vault on disk.
    const auto salt = core::base64_decode(envelope->salt).value();
    Runtime runtime(1, 1);
    CommandServices services{.state = *state, .runtime = runtime, .url_launcher = system_url_launcher()};

    // Summed over all iterations, so the final ratio compares totals and one noisy iteration
    // weighs less.
    std::chrono::steady_clock::duration derive{}, unlock{};
    std::size_t answer_bytes = 0;
    for (auto _ : run) {
        const auto start = std::chrono::steady_clock::now();
        // DoNotOptimize keeps the otherwise unused key from being optimised away.
        benchmark::DoNotOptimize(core::derive_key(bench_password, salt));
        const auto derived = std::chrono::steady_clock::now();

        CommandAnswer answer;
        // Built before the second clock starts, so assembling the JSON arguments is not counted as
        // unlock time. The responder writes into this iteration's local answer, so it has to run
        // before the iteration ends.
        CommandRequest request{.name = "unlock_vault",
                               .args = nlohmann::json{{"masterPassword", bench_password}},
                               .responder = Responder([&answer](CommandAnswer given) { answer = std::move(given); })};
        const auto asked = std::chrono::steady_clock::now();
        dispatch_command(std::move(request), services);
        unlock += std::chrono::steady_clock::now() - asked;
        derive += derived - start;
        if (!answer.ok) run.SkipWithError("unlock failed");
        answer_bytes = answer.text.size();
    }
    // Both counts are in the same clock unit and need no conversion: 575 ms of unlocking over 500
    // ms of deriving gives 1.15.
    run.counters["unlock_over_derive"] = static_cast<double>(unlock.count()) / static_cast<double>(derive.count());
    run.counters["answer_bytes"] = static_cast<double>(answer_bytes);
}
// The time the library reports per iteration covers derivation and unlock together; read the
// counter for the comparison.
BENCHMARK(BM_UnlockThroughDispatcherOverDeriveKey)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace tarvek::backend
