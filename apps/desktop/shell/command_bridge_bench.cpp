// The GTK main thread's time for the bridge's requests with a 10,000-item vault.
// - A save_vault request (~4 MB): everything the main thread does with it in the app scheme's handler: the
//   checks of method, token and page, and the hand-over of the body to the reading thread. WebKit's own
//   getters of the request (method, headers, body stream over its data) are left out, as is the reading,
//   which the reading thread does. Target: main_thread_ms at most 5.
// - An answer of the same size (the vault that unlock_vault answers): building the response around the
//   text, and, apart, WebKit's reading of it in its 8 KiB steps on the main loop (without its messages to
//   the web process), which it spreads over many iterations of the loop.

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "apps/desktop/shell/command_bridge.h"
#include "core/models/vault_json.h"
#include "core/testing/sample_vault.h"

namespace tarvek::app {
namespace {

using MainThreadClock = std::chrono::steady_clock;

double milliseconds_per_run(MainThreadClock::duration total, const benchmark::State& run) {
    return std::chrono::duration<double, std::milli>(total).count() / static_cast<double>(run.iterations());
}

std::string large_vault_json() { return core::vault_to_json(core::testing::sample_vault("Bancada", 10'000)); }

// Lets the main loop give back what the reading thread returned to it.
void drain_main_loop() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// Times what the main thread does with each request; the handler only counts the requests it takes.
class SaveRequests {
public:
    explicit SaveRequests(const std::string& token)
        : bridge_([this](backend::CommandRequest request) { taken(std::move(request)); }, token) {}

    MainThreadClock::duration main_thread(GInputStream* body, SoupMessageHeaders* headers) {
        const auto start = MainThreadClock::now();
        if (bridge_.admit("POST", headers, true) == BridgeVerdict::accept) {
            bridge_.hand_over(body, backend::Responder([](backend::CommandAnswer) {}));
        }
        g_object_unref(body);
        return MainThreadClock::now() - start;
    }

    void wait_until_taken(std::size_t requests) {
        std::unique_lock lock(mutex_);
        handed_.wait(lock, [&] { return taken_ >= requests; });
    }

private:
    void taken(backend::CommandRequest request) {
        benchmark::DoNotOptimize(request.name);
        std::lock_guard lock(mutex_);
        ++taken_;
        handed_.notify_one();
    }

    std::mutex mutex_;
    std::condition_variable handed_;
    std::size_t taken_ = 0;  // guarded by mutex_
    CommandBridge bridge_;   // last: its reader stops before the rest goes
};

void BM_SaveRequestOnTheMainThread(benchmark::State& run) {
    const std::string message = R"({"cmd":"save_vault","args":{"vault":)" + large_vault_json() + "}}";
    GBytes* data = g_bytes_new_static(message.data(), message.size());  // WebKit's copy of the body
    const std::string token = new_bridge_token();
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_REQUEST);
    soup_message_headers_append(headers, "Content-Type", "text/plain;charset=UTF-8");
    soup_message_headers_append(headers, bridge_token_header, token.c_str());

    MainThreadClock::duration main_thread{};
    {
        SaveRequests requests(token);
        std::size_t sent = 0;
        for (auto _ : run) {
            run.PauseTiming();
            GInputStream* body = g_memory_input_stream_new_from_bytes(data);
            run.ResumeTiming();
            main_thread += requests.main_thread(body, headers);
            run.PauseTiming();
            requests.wait_until_taken(++sent);
            drain_main_loop();
            run.ResumeTiming();
        }
    }
    drain_main_loop();  // what the stopped reader gave back
    soup_message_headers_unref(headers);
    g_bytes_unref(data);
    run.counters["main_thread_ms"] = milliseconds_per_run(main_thread, run);
}
BENCHMARK(BM_SaveRequestOnTheMainThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

void BM_LargeAnswerOnTheMainThread(benchmark::State& run) {
    const std::string vault = large_vault_json();
    std::vector<char> chunk(8192);
    MainThreadClock::duration ours{};
    MainThreadClock::duration webkit_reads{};
    for (auto _ : run) {
        run.PauseTiming();
        backend::CommandAnswer answer{true, core::SecretBuffer(vault)};  // the worker's answer
        run.ResumeTiming();
        auto start = MainThreadClock::now();
        WebKitURISchemeResponse* response = command_answer_response(std::move(answer));
        g_object_unref(response);
        ours += MainThreadClock::now() - start;

        GBytes* bytes = g_bytes_new_static(vault.data(), vault.size());
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        start = MainThreadClock::now();
        while (g_input_stream_read(stream, chunk.data(), chunk.size(), nullptr, nullptr) > 0) {
            benchmark::ClobberMemory();
        }
        webkit_reads += MainThreadClock::now() - start;
        g_object_unref(stream);
        g_bytes_unref(bytes);
    }
    run.counters["main_thread_ms"] = milliseconds_per_run(ours, run);
    run.counters["webkit_reads_ms"] = milliseconds_per_run(webkit_reads, run);
    run.counters["answer_mb"] = static_cast<double>(vault.size()) / 1e6;
}
BENCHMARK(BM_LargeAnswerOnTheMainThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

}  // namespace
}  // namespace tarvek::app
