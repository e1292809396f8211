// Writing and reading a 10,000-item vault, with nlohmann::json::parse of the same text for comparison.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "core/models/vault_json.h"

namespace tarvek::core {
namespace {

constexpr std::size_t item_count = 10'000;

// Item contents vary by index (no random generator needed): mostly logins, as in real vaults.
VaultItem bench_item(std::size_t i) {
    const std::string n = std::to_string(i);
    VaultItem item;
    // The index is split over the first two id bytes, so each item gets its own id as long as the
    // count stays below 65,536: item 300 gets 44 and 1 (300 = 1 * 256 + 44).
    item.id.bytes[0] = static_cast<std::uint8_t>(i);
    item.id.bytes[1] = static_cast<std::uint8_t>(i >> 8);
    item.title = "Conta de exemplo número " + n;
    // Multiples of 7 get a custom folder; the cast only sees 0 to 3 for the rest.
    item.folder = i % 7 == 0 ? VaultFolder::custom("Projetos " + n) : VaultFolder::builtin(static_cast<FolderKind>(i % 4));
    item.favorite = i % 5 == 0;
    if (i % 3 == 0) item.notes = "Observação: lembrar de trocar a senha a cada 90 dias. Conta " + n + " compartilhada.";
    for (std::size_t t = 0; t < i % 4; ++t) item.tags.push_back("tag" + std::to_string(t));
    item.created_at = DateTime{1'700'000'000 + static_cast<std::int64_t>(i), 0};
    // Three times the index keeps updated_at from falling before created_at. The second field
    // peaks at 9,999,000 for item 9,999, and item 0 is the one with no fraction in either date.
    item.updated_at = DateTime{1'700'000'000 + static_cast<std::int64_t>(i) * 3, static_cast<std::uint32_t>(i * 1000)};
    // Cases 0 to 2 give one card, one note and one wifi item in every ten; the other seven are
    // logins, which keep the category a new VaultItem starts with.
    switch (i % 10) {
        case 0:
            item.category = ItemCategory::credit_card;
            item.data = CreditCardPayload{"Maria da Silva", "4111 1111 1111 " + n, "12", "2030", "123", "Visa", std::nullopt};
            break;
        case 1:
            item.category = ItemCategory::secure_note;
            item.data = SecureNotePayload{std::string(400, 'x') + "\n\"citação\" \\ fim " + n};
            break;
        case 2:
            item.category = ItemCategory::wifi;
            item.data = WifiPayload{"Rede_" + n, "s3nh@-w1f1-" + n, "WPA2", i % 4 == 0};
            break;
        default:
            item.data = LoginPayload{"usuario" + n + "@exemplo.com.br", "Xk9#mP2$vL8!qR" + n,
                                     "https://www.servico" + n + ".com.br/entrar?origem=app",
                                     i % 4 == 0 ? std::optional<std::string>("JBSWY3DPEHPK3PXP") : std::nullopt};
    }
    return item;
}

// Built on the first call and shared by the benchmarks as a constant, so they work on the same
// items and the setup cost is paid once.
const Vault& bench_vault() {
    static const Vault vault = [] {
        Vault v;
        v.name = "Cofre de teste";
        v.created_at = DateTime{1'700'000'000, 0};
        v.updated_at = DateTime{1'700'500'000, 500'000'000};
        v.items.reserve(item_count);
        for (std::size_t i = 0; i < item_count; ++i) v.items.push_back(bench_item(i));
        return v;
    }();
    return vault;
}

const std::string& bench_text() {
    static const std::string text = vault_to_json(bench_vault());
    return text;
}

// No size is passed, so the writer reserves from its guess by item count. Each iteration also pays
// for allocating and freeing the string.
void BM_VaultToJson(benchmark::State& state) {
    const Vault& vault = bench_vault();
    for (auto _ : state) {
        std::string text = vault_to_json(vault);
        benchmark::DoNotOptimize(text.data());
    }
    // The first call of bench_text may build the text; here, after the loop, that work stays out
    // of the timing.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bench_text().size()));
}
BENCHMARK(BM_VaultToJson)->Unit(benchmark::kMillisecond);

void BM_ParseVaultJson(benchmark::State& state) {
    const std::string& text = bench_text();
    for (auto _ : state) {
        auto vault = parse_vault_json(text);
        if (!vault) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(vault);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseVaultJson)->Unit(benchmark::kMillisecond);

// The baseline builds a generic tree and checks nothing about vaults. Added to
// BM_VaultFromJsonValue it gives the cost of reaching a Vault through a parsed value, to set
// against BM_ParseVaultJson.
void BM_NlohmannParse(benchmark::State& state) {
    const std::string& text = bench_text();
    for (auto _ : state) {
        auto value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

void BM_VaultFromJsonValue(benchmark::State& state) {
    // Parsed before the loop, so only the step from value to vault is timed.
    const auto value = nlohmann::json::parse(bench_text());
    for (auto _ : state) {
        auto vault = vault_from_json_value(value);
        if (!vault) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(vault);
    }
}
BENCHMARK(BM_VaultFromJsonValue)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvek::core
