// unlock_vault against one key derivation in the same run (the unlock should cost about one derivation:
// target unlock_over_derive through the dispatcher, from the request text up to the answer text, at most
// 1.12 with 10,000 items and 1.35 with 50,000), and save_vault with 10,000 items.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <optional>
#include <vector>

#include "apps/desktop/backend/dispatch.h"
#include "apps/desktop/backend/open_vault_fixture.h"
#include "apps/desktop/backend/commands/vault_commands.h"
#include "core/base64.h"
#include "core/crypto/key_derivation.h"
#include "core/testing/sample_vault.h"
#include "core/vault_file.h"

namespace tarvek::backend {
namespace {

constexpr const char* bench_password = "Cavalo-Correto-Bateria-Grampo";
constexpr std::size_t bench_items = 10'000;

void BM_OneDeriveKeyForUnlock(benchmark::State& run) {
    std::array<std::uint8_t, 16> salt{};
    core::random_bytes(salt);
    for (auto _ : run) benchmark::DoNotOptimize(core::derive_key(bench_password, salt));
}
BENCHMARK(BM_OneDeriveKeyForUnlock)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writes the bench vault's file of `items` items under the password; its salt, or nothing when that failed.
std::optional<std::vector<std::uint8_t>> write_bench_vault(const AppState& state, std::size_t items = bench_items) {
    auto envelope = core::seal_vault(core::testing::sample_vault("Bancada", items), bench_password);
    if (!envelope || !core::save_vault_file(state.vault_path, *envelope).has_value()) return std::nullopt;
    return core::base64_decode(envelope->salt).value();
}

void BM_UnlockVault(benchmark::State& run) {
    core::testing::ScratchFolder dir;
    const auto state = make_app_state(dir.path());
    if (!write_bench_vault(*state)) {
        run.SkipWithError("could not prepare the vault file");
        return;
    }
    for (auto _ : run) {
        auto unlocked = unlock_vault(*state, bench_password);
        if (!unlocked) run.SkipWithError("unlock failed");
        benchmark::DoNotOptimize(unlocked);
    }
}
BENCHMARK(BM_UnlockVault)->Unit(benchmark::kMillisecond)->UseRealTime();

using Clock = std::chrono::steady_clock;

// One derivation and one unlock in every iteration, side by side, so the ratio holds up on a busy
// machine. `unlock(state)` gives the time its answer was there, nothing when it failed: the answer's
// own wiping once it has been handed on is no part of the unlock.
template <class Unlock>
void measure_unlock_over_derive(benchmark::State& run, Unlock unlock, std::size_t items = bench_items) {
    core::testing::ScratchFolder dir;
    const auto state = make_app_state(dir.path());
    const auto salt = write_bench_vault(*state, items);
    if (!salt) {
        run.SkipWithError("could not prepare the vault file");
        return;
    }
    Clock::duration derive{}, unlocking{};
    for (auto _ : run) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(core::derive_key(bench_password, *salt));
        const auto derived = Clock::now();
        const std::optional<Clock::time_point> answered = unlock(*state);
        if (!answered) {
            run.SkipWithError("unlock failed");
            break;
        }
        unlocking += *answered - derived;
        derive += derived - start;
        // A user unlocks a locked vault: the next unlock should not pay for dropping this one.
        lock_vault(*state);
    }
    const auto per_round = [&run](Clock::duration total) {
        return std::chrono::duration<double, std::milli>(total).count() / static_cast<double>(run.iterations());
    };
    run.counters["derive_ms"] = per_round(derive);
    run.counters["unlock_ms"] = per_round(unlocking);
    run.counters["unlock_over_derive"] = static_cast<double>(unlocking.count()) / static_cast<double>(derive.count());
}

void BM_UnlockOverDeriveKey(benchmark::State& run) {
    measure_unlock_over_derive(run, [](AppState& state) -> std::optional<Clock::time_point> {
        auto unlocked = unlock_vault(state, bench_password);
        if (!unlocked) return std::nullopt;
        return Clock::now();
    });
}
BENCHMARK(BM_UnlockOverDeriveKey)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same through the dispatcher, from the request's JSON text as the bridge hands it over up to the
// answer text given to the responder (the window hands it to the page from there, and wipes it once the
// page has read it), with the argument's number of items.
void BM_UnlockThroughDispatcherOverDeriveKey(benchmark::State& run) {
    Runtime runtime(1, 1);
    const std::string request = std::string(R"({"cmd":"unlock_vault","args":{"masterPassword":")") + bench_password + "\"}}";
    measure_unlock_over_derive(run, [&runtime, &request](AppState& state) -> std::optional<Clock::time_point> {
        CommandServices services{.state = state, .runtime = runtime, .url_launcher = system_url_launcher()};
        CommandAnswer answer;
        std::optional<Clock::time_point> answered;
        dispatch_command({.name = "unlock_vault",
                          .args = CommandPayload::message(request, "invalid"),
                          .responder = Responder([&answer, &answered](CommandAnswer given) {
                              answered = Clock::now();
                              answer = std::move(given);
                          })},
                         services);
        if (!answer.ok || answer.text.empty()) return std::nullopt;
        return answered;
    }, static_cast<std::size_t>(run.range(0)));
}
BENCHMARK(BM_UnlockThroughDispatcherOverDeriveKey)
    ->Arg(10'000)
    ->Arg(50'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void BM_SaveVault(benchmark::State& run) {
    OpenVaultFixture fixture(core::testing::sample_vault("Bancada", bench_items));
    std::int64_t second = 1'781'000'000;
    for (auto _ : run) {
        if (!save_vault(*fixture.state, fixture.vault, test_instant(++second)).has_value()) run.SkipWithError("save failed");
        // Each save leaves a backup; keep the folder from growing without bound.
        run.PauseTiming();
        for (const auto& entry : std::filesystem::directory_iterator(fixture.dir.path()))
            if (entry.path().extension() == ".bak") std::filesystem::remove(entry.path());
        run.ResumeTiming();
    }
}
BENCHMARK(BM_SaveVault)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tarvek::backend
