// One lookup by address on a vault of 50,000 logins: the scan of every item against the index, and
// the cost of building the index once after the vault changed.

#include <benchmark/benchmark.h>

#include <string>

#include "core/models/login_index.h"
#include "core/models/login_lookup.h"

namespace tarvek::core {
namespace {

constexpr std::size_t login_count = 50'000;
constexpr const char* asked = "https://www.site4242.example/login?next=/";

const Vault& many_logins() {
    static const Vault vault = [] {
        Vault made;
        for (std::size_t i = 0; i < login_count; ++i) {
            VaultItem item;
            item.title = "Conta " + std::to_string(i);
            item.data = LoginPayload{.username = "ana", .password = "x",
                                     .url = "https://site" + std::to_string(i % 20'000) + ".example/entrar",
                                     .totp_secret = std::nullopt};
            made.items.push_back(std::move(item));
        }
        return made;
    }();
    return vault;
}

void BM_FindLoginsForUrlScan50000(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(find_logins_for_url(many_logins(), asked));
}
BENCHMARK(BM_FindLoginsForUrlScan50000)->Unit(benchmark::kMicrosecond);

void BM_FindIndexedLogins50000(benchmark::State& state) {
    const LoginIndex index = index_logins(many_logins());
    for (auto _ : state) benchmark::DoNotOptimize(find_indexed_logins(index, asked));
}
BENCHMARK(BM_FindIndexedLogins50000)->Unit(benchmark::kMicrosecond);

void BM_IndexLogins50000(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(index_logins(many_logins()));
}
BENCHMARK(BM_IndexLogins50000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvek::core
