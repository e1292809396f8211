// Requests per second over loopback from 64 clients at once: the extension's logins route on a vault
// of 10,000 items against the status route, which does no vault work. The logins route should hold at
// least half the status route's rate.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "apps/desktop/backend/open_vault_fixture.h"
#include "apps/desktop/server/live_server_test_support.h"
#include "apps/desktop/server/raw_client_test_support.h"

namespace tarvek::app::testing {
namespace {

constexpr int clients = 64;
constexpr int requests_per_client = 25;

void run_load(benchmark::State& bench, const std::string& target) {
    LiveServer server(ServerLimits{}, 0);
    backend::open_without_derivation(*server.state, backend::named_vault("Grande", 10'000));
    const std::string request = "GET " + target + " HTTP/1.1\r\n" + server.host_line() + "\r\n";
    std::atomic<long> failed = 0;
    for (auto _ : bench) {
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&] {
                for (int i = 0; i < requests_per_client; ++i)
                    if (exchange(server.port(), {request}).rfind("HTTP/1.1 200 OK", 0) != 0) ++failed;
            });
        }
        for (auto& thread : threads) thread.join();
    }
    bench.SetItemsProcessed(bench.iterations() * clients * requests_per_client);
    bench.counters["failed"] = static_cast<double>(failed.load());
}

void BM_ServerStatusRoute(benchmark::State& bench) { run_load(bench, "/api/v1/status"); }
void BM_ServerLoginsRoute10000Items(benchmark::State& bench) {
    run_load(bench, "/api/v1/logins?url=https%3A%2F%2Fsite4242.example%2Flogin");
}

BENCHMARK(BM_ServerStatusRoute)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ServerLoginsRoute10000Items)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace tarvek::app::testing
