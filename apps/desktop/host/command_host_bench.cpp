// save_vault of a 10,000-item vault through the command host's line protocol, from the request line
// written to the host up to its answer line read back, as the page's browser tests drive it, against the
// disk work every save must do in the same iteration (bench_disk_floor.h). Target:
// save_over_disk_floor at most 3.

#include <benchmark/benchmark.h>

#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include "apps/desktop/backend/bench_disk_floor.h"
#include "apps/desktop/host/command_host.h"
#include "core/models/vault_json.h"
#include "core/testing/sample_vault.h"
#include "core/testing/scratch_folder.h"

namespace tarvek::app {
namespace {

constexpr std::size_t bench_items = 10'000;

// The host on a thread of its own, its input and output on pipes.
class PipedHost {
public:
    explicit PipedHost(const std::filesystem::path& data_dir) {
        if (::pipe2(to_host_, O_CLOEXEC) != 0 || ::pipe2(from_host_, O_CLOEXEC) != 0) std::abort();
        host_ = std::thread([this, data_dir] {
            __gnu_cxx::stdio_filebuf<char> buffer(from_host_[1], std::ios::out);
            std::ostream out(&buffer);
            run_command_host(data_dir, to_host_[0], out);
        });
    }
    PipedHost(const PipedHost&) = delete;
    PipedHost& operator=(const PipedHost&) = delete;
    ~PipedHost() {
        ::close(to_host_[1]);  // the end of input: the host finishes and returns
        host_.join();
        ::close(to_host_[0]);
        ::close(from_host_[0]);
    }

    // Writes one request line and reads its answer line.
    std::string ask(const std::string& line) {
        for (std::size_t done = 0; done < line.size();) {
            const ssize_t n = ::write(to_host_[1], line.data() + done, line.size() - done);
            if (n <= 0) std::abort();
            done += static_cast<std::size_t>(n);
        }
        std::string answer;
        char byte = 0;
        while (::read(from_host_[0], &byte, 1) == 1 && byte != '\n') answer += byte;
        return answer;
    }

private:
    int to_host_[2]{-1, -1};
    int from_host_[2]{-1, -1};
    std::thread host_;
};

bool answered_ok(const std::string& answer) { return answer.find("\"ok\":") != std::string::npos; }

void BM_SaveThroughCommandHostOverDiskFloor(benchmark::State& run) {
    core::testing::ScratchFolder dir;
    PipedHost host(dir.path());
    if (!answered_ok(host.ask(R"({"id":1,"cmd":"create_vault","args":{"name":"Bancada","masterPassword":"Cavalo-Correto-Bateria-Grampo"}})"
                             "\n"))) {
        run.SkipWithError("create_vault failed");
        return;
    }
    const std::string save_line = R"({"id":2,"cmd":"save_vault","args":{"vault":)" +
                                  core::vault_to_json(core::testing::sample_vault("Bancada", bench_items)) + "}}\n";
    if (!answered_ok(host.ask(save_line))) {
        run.SkipWithError("the first save_vault failed");
        return;
    }
    const auto vault_file = dir.path() / "vault.zvault";
    const auto floor_file = dir.path() / "floor.zvault";
    const std::string file_bytes = backend::bench::read_file(vault_file);
    backend::bench::write_file(floor_file, file_bytes, false);

    std::chrono::steady_clock::duration floor{}, save{};
    for (auto _ : run) {
        const auto start = std::chrono::steady_clock::now();
        backend::bench::disk_floor(floor_file, file_bytes);
        const auto floored = std::chrono::steady_clock::now();
        const bool ok = answered_ok(host.ask(save_line));
        const auto saved = std::chrono::steady_clock::now();
        if (!ok) run.SkipWithError("save_vault failed");
        floor += floored - start;
        save += saved - floored;
        // Each save leaves a backup; keep the folder from growing without bound.
        run.PauseTiming();
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().extension() == ".bak") std::filesystem::remove(entry.path());
        run.ResumeTiming();
    }
    const auto iterations = static_cast<double>(run.iterations());
    run.counters["floor_ms"] = std::chrono::duration<double, std::milli>(floor).count() / iterations;
    run.counters["save_ms"] = std::chrono::duration<double, std::milli>(save).count() / iterations;
    run.counters["save_over_disk_floor"] = static_cast<double>(save.count()) / static_cast<double>(floor.count());
}
BENCHMARK(BM_SaveThroughCommandHostOverDiskFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
}  // namespace tarvek::app
