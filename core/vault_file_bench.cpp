// Costs of the vault file with a 10,000-item vault: sealing (one Argon2id derivation included), opening
// with a kept key, saving to disk; and one derivation alone for reference.

#include <benchmark/benchmark.h>

#include "core/base64.h"
#include "core/models/vault_json.h"
#include "core/crypto/aead.h"
#include "core/crypto/key_derivation.h"
#include "core/testing/sample_vault.h"
#include "core/testing/scratch_folder.h"
#include "core/vault_file.h"

namespace tarvek::core {
namespace {

constexpr std::size_t bench_items = 10'000;

// Built on the first call and handed out by reference afterwards, so the 10,000 items are
// generated once per run.
const Vault& large_vault() {
    static const Vault vault = testing::sample_vault("Cofre grande", bench_items);
    return vault;
}

// A fixed key, so the benchmarks that use it run no derivation.
Key bench_key() {
    std::array<std::uint8_t, key_size> bytes{};
    bytes.fill(0x42);
    return Key::from_bytes(bytes);
}

// Seals the large vault straight under the given key. The salt is a constant that merely fills its
// field: the key does not come from it, so this envelope opens with the key and not with a
// password.
EncryptedVaultEnvelope envelope_under(const Key& key) {
    const std::string plaintext = vault_to_json(large_vault());
    const auto sealed = encrypt_data(key, std::span(reinterpret_cast<const std::uint8_t*>(plaintext.data()), plaintext.size()));
    return {.version = envelope_format_version,
            .salt = "AAECAwQFBgcICQoLDA0ODw==",
            .nonce = base64_encode(sealed->nonce),
            .ciphertext = base64_encode(sealed->ciphertext)};
}

void BM_DeriveKey(benchmark::State& state) {
    const std::array<std::uint8_t, 16> salt{};
    for (auto _ : state) benchmark::DoNotOptimize(derive_key("senha mestra", salt));
}
// A fixed count of three replaces the library's own choice, and the time reported is wall-clock
// time.
BENCHMARK(BM_DeriveKey)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SealVault(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(seal_vault(large_vault(), "senha mestra"));
}
BENCHMARK(BM_SealVault)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenVaultWithKey(benchmark::State& state) {
    const Key key = bench_key();
    // Made before the loop, so sealing stays out of the measured time.
    const auto envelope = envelope_under(key);
    for (auto _ : state) benchmark::DoNotOptimize(open_vault_with_key(envelope, key));
}
BENCHMARK(BM_OpenVaultWithKey)->Unit(benchmark::kMillisecond);

void BM_SaveVaultFile(benchmark::State& state) {
    const testing::ScratchFolder folder;
    const auto envelope = envelope_under(bench_key());
    const DateTime now = now_utc();  // one backup name: the folder keeps two files
    // The first pass finds no file; each later one replaces the file the pass before it wrote.
    for (auto _ : state) benchmark::DoNotOptimize(save_vault_file(folder / "vault.zvault", envelope, now));
}
BENCHMARK(BM_SaveVaultFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvek::core
