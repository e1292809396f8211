// Requests per second over loopback: the extension's logins route against the status route, which does
// no vault work. The logins route should hold at least half the status route's rate, on a vault of
// 50,000 items, with one client and with 64 at once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "apps/desktop/backend/open_vault_fixture.h"
#include "apps/desktop/server/live_server_test_support.h"
#include "apps/desktop/server/raw_client_test_support.h"

namespace tarvek::app::testing {
namespace {

constexpr const char* status_target = "/api/v1/status";
constexpr const char* logins_target = "/api/v1/logins?url=https%3A%2F%2Fsite4242.example%2Flogin";

// `clients` threads send `requests_per_client` requests each, one connection per request; the time
// until all have been answered.
std::chrono::steady_clock::duration send_load(LiveServer& server, const std::string& target, int clients,
                                              int requests_per_client, std::atomic<long>& failed) {
    const std::string request = "GET " + target + " HTTP/1.1\r\n" + server.host_line() + "\r\n";
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            for (int i = 0; i < requests_per_client; ++i)
                if (exchange(server.port(), {request}).rfind("HTTP/1.1 200 OK", 0) != 0) ++failed;
        });
    }
    for (auto& thread : threads) thread.join();
    return std::chrono::steady_clock::now() - start;
}

void run_load(benchmark::State& bench, const std::string& target) {
    constexpr int clients = 64;
    constexpr int requests_per_client = 25;
    LiveServer server(ServerLimits{}, 0);
    backend::open_without_derivation(*server.state, backend::named_vault("Grande", 10'000));
    std::atomic<long> failed = 0;
    for (auto _ : bench) send_load(server, target, clients, requests_per_client, failed);
    bench.SetItemsProcessed(bench.iterations() * clients * requests_per_client);
    bench.counters["failed"] = static_cast<double>(failed.load());
}

void BM_ServerStatusRoute(benchmark::State& bench) { run_load(bench, status_target); }
void BM_ServerLoginsRoute10000Items(benchmark::State& bench) { run_load(bench, logins_target); }

BENCHMARK(BM_ServerStatusRoute)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ServerLoginsRoute10000Items)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Both routes in every iteration, side by side on one server, so the ratio holds up on a busy machine:
// logins_over_status is the logins route's request rate divided by the status route's (target: at
// least 0.5). The first lookup builds the login index and is left out.
void BM_LoginsOverStatus50000Items(benchmark::State& bench) {
    const int clients = static_cast<int>(bench.range(0));
    const int requests_per_client = std::max(8, 512 / clients);
    LiveServer server(ServerLimits{}, 0);
    backend::open_without_derivation(*server.state, backend::named_vault("Grande", 50'000));
    std::atomic<long> failed = 0;
    send_load(server, logins_target, 1, 1, failed);
    std::chrono::steady_clock::duration status{}, logins{};
    for (auto _ : bench) {
        status += send_load(server, status_target, clients, requests_per_client, failed);
        logins += send_load(server, logins_target, clients, requests_per_client, failed);
    }
    bench.counters["logins_over_status"] = static_cast<double>(status.count()) / static_cast<double>(logins.count());
    bench.counters["failed"] = static_cast<double>(failed.load());
}
BENCHMARK(BM_LoginsOverStatus50000Items)->Arg(1)->Arg(64)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace tarvek::app::testing
