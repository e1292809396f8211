// The GTK main thread's time for one save_vault message of a 10,000-item vault: the bridge's handler
// alone (the text taken out of the script value, size check, hand-over to the worker's queue).
// Target: main_thread_ms at most 5.

#include <benchmark/benchmark.h>

#include <chrono>

#include "apps/desktop/backend/command_queue.h"
#include "apps/desktop/shell/bridge_message.h"
#include "core/models/vault_json.h"
#include "core/testing/sample_vault.h"

namespace tarvek::app {
namespace {

void BM_SaveMessageOnTheMainThread(benchmark::State& run) {
    const std::string message =
        R"({"cmd":"save_vault","args":{"vault":)" + core::vault_to_json(core::testing::sample_vault("Bancada", 10'000)) + "}}";
    JSCContext* context = jsc_context_new();
    // The worker only drops the request: the save itself is measured elsewhere.
    backend::CommandQueue queue([](backend::CommandRequest) {});
    const CommandHandler handler = [&queue](backend::CommandRequest request) { queue.push(std::move(request)); };
    std::chrono::steady_clock::duration main_thread{};
    for (auto _ : run) {
        run.PauseTiming();
        JSCValue* value = jsc_value_new_string(context, message.c_str());  // WebKit's part, before the handler
        run.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        hand_over_message(value, backend::Responder([](backend::CommandAnswer) {}), handler);
        main_thread += std::chrono::steady_clock::now() - start;
        run.PauseTiming();
        g_object_unref(value);
        run.ResumeTiming();
    }
    queue.close();
    g_object_unref(context);
    run.counters["main_thread_ms"] =
        std::chrono::duration<double, std::milli>(main_thread).count() / static_cast<double>(run.iterations());
}
BENCHMARK(BM_SaveMessageOnTheMainThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

}  // namespace
}  // namespace tarvek::app
