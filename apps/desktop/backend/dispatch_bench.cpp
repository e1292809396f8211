// save_vault of a 10,000-item vault through the dispatcher, from the request's JSON text as the bridge
// hands it over, against the disk work every save must do (write and fsync the new file, copy the old
// one to a backup, rename, fsync the folder). Target: save_over_disk_floor at most 3.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "apps/desktop/backend/dispatch.h"
#include "apps/desktop/backend/open_vault_fixture.h"
#include "core/models/vault_json.h"
#include "core/testing/sample_vault.h"

namespace tarvek::backend {
namespace {

constexpr std::size_t bench_items = 10'000;

class NoLauncher final : public UrlLauncher {
public:
    core::Result<void, std::string> launch(const std::string&) override { return {}; }
};

// One read of the file's size: the floor must not pay for a per-character stream.
std::string read_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    std::string bytes(std::filesystem::file_size(path), '\0');
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return bytes;
}

void write_file(const std::filesystem::path& path, const std::string& bytes, bool sync) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    if (sync) ::fsync(fd);
    ::close(fd);
}

// What any save of this file must cost at least.
void disk_floor(const std::filesystem::path& file, const std::string& new_bytes) {
    const auto temporary = std::filesystem::path(file).replace_extension("floor-tmp");
    write_file(temporary, new_bytes, true);
    write_file(std::filesystem::path(file).replace_extension("floor-bak"), read_file(file), false);
    std::filesystem::rename(temporary, file);
    const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(folder);
    ::close(folder);
}

void BM_SaveRequestOverDiskFloor(benchmark::State& run) {
    OpenVaultFixture fixture(core::testing::sample_vault("Bancada", bench_items));
    const std::string request = R"({"cmd":"save_vault","args":{"vault":)" + core::vault_to_json(fixture.vault) + "}}";
    const auto floor_file = fixture.dir.path() / "floor.zvault";
    const std::string file_bytes = read_file(fixture.state->vault_path);
    write_file(floor_file, file_bytes, false);

    NoLauncher launcher;
    Runtime runtime(1, 1);
    std::int64_t second = 1'781'000'000;
    CommandServices services{.state = *fixture.state, .runtime = runtime, .url_launcher = launcher,
                             .clock = [&second] { return test_instant(++second); }};
    std::chrono::steady_clock::duration floor{}, save{};
    for (auto _ : run) {
        core::SecretBuffer text(request);  // the bridge's own copy, made before the worker gets it
        bool ok = false;
        const auto start = std::chrono::steady_clock::now();
        disk_floor(floor_file, file_bytes);
        const auto floored = std::chrono::steady_clock::now();
        dispatch_command({.name = "save_vault",
                          .args = CommandPayload::message(std::move(text), "invalid"),
                          .responder = Responder([&ok](CommandAnswer answer) { ok = answer.ok; })},
                         services);
        const auto saved = std::chrono::steady_clock::now();
        if (!ok) run.SkipWithError("save failed");
        floor += floored - start;
        save += saved - floored;
        run.PauseTiming();
        for (const auto& entry : std::filesystem::directory_iterator(fixture.dir.path()))
            if (entry.path().extension() == ".bak") std::filesystem::remove(entry.path());
        run.ResumeTiming();
    }
    run.counters["floor_ms"] = std::chrono::duration<double, std::milli>(floor).count() / static_cast<double>(run.iterations());
    run.counters["save_ms"] = std::chrono::duration<double, std::milli>(save).count() / static_cast<double>(run.iterations());
    run.counters["save_over_disk_floor"] = static_cast<double>(save.count()) / static_cast<double>(floor.count());
}
BENCHMARK(BM_SaveRequestOverDiskFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
}  // namespace tarvek::backend
