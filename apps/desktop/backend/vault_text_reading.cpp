#include "apps/desktop/backend/vault_text_reading.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/json/json_writer.h"
#include "core/models/vault_json.h"
#include "core/models/vault_wipe.h"

namespace tarvek::backend {

namespace {

// Below this a text is read whole on the caller's thread: the runs would save under 1 ms
// (BM_ReadVaultTextOnThreads/1000/8: 1.7 ms for 374 KiB, 2.3 ms on one thread; 1500/8: 1.7-2.1 ms for
// 564 KiB, 3.0-3.6 ms on one thread).
constexpr std::size_t smallest_shared_text = 512 * 1024;
// Threads: one per this much text, at least the fewest below, at most the processors. On 15 processors,
// BM_UnlockThroughDispatcherOverDeriveKey/50000 (20 MB) is 7-10 ms faster on 15 threads than on 8, and
// /10000 (4 MB) 2-3 ms slower on 12 or 15 than on 8.
constexpr std::size_t text_per_thread = 512 * 1024;
constexpr std::size_t fewest_threads = 8;
// Runs per thread: small enough that a thread slowed down leaves its share to the others
// (BM_UnlockThroughDispatcherOverDeriveKey after the derivation, 10,000 / 50,000 items: 11 / 45 ms with
// 4 runs a thread, 16 / 51 ms with 2, 16 / 50 ms with 8).
constexpr std::size_t runs_per_thread = 4;
// A run's scratch room: one item's text, written to compare with the run's.
constexpr std::size_t scratch_room = 16 * 1024;

void wipe(std::string& text) noexcept { core::wipe_secret(text.data(), text.size()); }

// One run of items, read and written back by one thread.
struct Run {
    std::string_view text;
    std::span<core::VaultItem> items;  // its place in the vault's items
    core::SecretBuffer json;           // the items written back, when the text is not as they write
    core::SecretBuffer scratch;        // one item's text written, to compare with the run's
    bool read = false;
    bool as_written = false;           // the text is exactly what the items write
};

// A text read in runs: the vault (the frame's, with the runs' items in place), the vault's JSON around its
// items, and the runs. Wiped when it goes, whatever it holds then.
struct RunsRead {
    RunsRead() = default;
    RunsRead(const RunsRead&) = delete;
    RunsRead& operator=(const RunsRead&) = delete;
    ~RunsRead() {
        core::wipe_vault(vault);
        wipe(around.head);
        wipe(around.tail);
    }

    core::Vault vault;
    core::VaultJsonFrame around;
    std::vector<Run> runs;
};

// Cuts the text into runs and reads each into its place in the vault's items, a thread a run, checking
// whether its text is the items' own; false when the text does not have the form the cut relies on or a
// run does not read as cut.
bool cut_and_read(TaskCrew& crew, std::string_view text, RoomAhead& ahead, RunsRead& read) {
    auto cut = core::cut_vault_text(text, crew.size() * runs_per_thread);
    if (!cut || cut->runs.empty()) return false;
    const struct WipeFrame {
        std::string& frame;
        ~WipeFrame() { wipe(frame); }
    } wipe_frame{cut->frame};
    auto frame = core::parse_vault_json(cut->frame);
    if (!frame) return false;
    read.vault = std::move(*frame);
    read.around = core::vault_json_frame(read.vault);

    // Counted first, each run's items are read straight into their place in the vault's.
    const std::size_t count = cut->runs.size();
    std::vector<std::size_t> counts(count);
    read.runs.resize(count);
    for (std::size_t i = 0; i < count && i < ahead.scratch.size(); ++i) read.runs[i].scratch = std::move(ahead.scratch[i]);
    crew.share(count, [&](std::size_t i) {
        counts[i] = core::count_vault_item_run(cut->runs[i]);
        // Made before any run is read, if not ahead.
        read.runs[i].scratch.reserve(scratch_room);
    });
    read.vault.items = std::move(ahead.items);
    read.vault.items.resize(std::accumulate(counts.begin(), counts.end(), std::size_t{0}));
    for (std::size_t i = 0, first = 0; i < count; first += counts[i++]) {
        read.runs[i].text = cut->runs[i];
        read.runs[i].items = std::span(read.vault.items).subspan(first, counts[i]);
    }
    crew.share(count, [&read](std::size_t i) {
        Run& run = read.runs[i];
        // On this thread's stack while it is written: the runs stand side by side, a few to a cache line.
        core::SecretBuffer scratch = std::move(run.scratch);
        run.read = core::read_vault_item_run(run.text, run.items);
        run.as_written = run.read && core::is_written_item_run(run.text, run.items, scratch);
        run.scratch = std::move(scratch);  // given back with the others, once no thread is reading
    });
    return std::ranges::all_of(read.runs, &Run::read);
}

// Runs whose text is not as their items write it are written back, a thread a run.
void write_back(TaskCrew& crew, std::vector<Run>& runs) {
    if (std::ranges::all_of(runs, &Run::as_written)) return;
    crew.share(runs.size(), [&runs](std::size_t i) {
        Run& run = runs[i];
        if (run.as_written) return;
        run.json.reserve(run.text.size() + run.text.size() / 8 + core::json_spare_room);
        core::write_vault_item_run(run.json, run.items);
    });
}

// The vault's JSON: the text itself, taken from its room, when every run and the frame around them are as
// the vault writes them (the runs follow one another a comma apart, so the pieces add up to the text); else
// the frame and the pieces copied into a room of their size.
core::SecretBuffer assemble(RunsRead& read, std::string_view text, core::SecretBuffer* room) {
    const auto piece = [](const Run& run) { return run.as_written ? run.text : run.json.view(); };
    std::size_t size = read.around.head.size() + read.around.tail.size() + read.runs.size() - 1;
    for (const Run& run : read.runs) size += piece(run).size();
    if (room != nullptr && std::ranges::all_of(read.runs, &Run::as_written) && size == text.size() &&
        text.starts_with(read.around.head) && text.ends_with(read.around.tail)) {
        room->resize(text.size());
        return std::move(*room);
    }
    core::SecretBuffer json;
    json.reserve(size);
    json.append(read.around.head);
    for (std::size_t i = 0; i < read.runs.size(); ++i) {
        if (i > 0) json.push_back(',');
        json.append(piece(read.runs[i]));
        read.runs[i].json.clear();
    }
    json.append(read.around.tail);
    return json;
}

// Worth reading in runs: a large text and two threads or more.
bool read_in_runs(const TaskCrew& crew, std::size_t text_size) {
    return crew.size() >= 2 && text_size >= smallest_shared_text;
}

core::Result<ReadVaultText, core::JsonError> read_text(TaskCrew& crew, std::string_view text, core::SecretBuffer* room,
                                                       RoomAhead ahead) {
    if (read_in_runs(crew, text.size())) {
        RunsRead read;
        if (cut_and_read(crew, text, ahead, read)) {
            write_back(crew, read.runs);
            core::SecretBuffer json = assemble(read, text, room);
            return ReadVaultText{.vault = std::move(read.vault), .json = std::move(json)};
        }
    }
    auto vault = core::parse_vault_json(text);
    if (!vault) return core::make_unexpected(std::move(vault).error());
    return with_its_json(std::move(*vault), text.size());
}

}  // namespace

ReadVaultText with_its_json(core::Vault vault, std::size_t expected_size) {
    core::SecretBuffer json = core::vault_to_secret_json(vault, expected_size);
    return ReadVaultText{.vault = std::move(vault), .json = std::move(json)};
}

TaskCrew vault_text_crew(std::size_t text_size) {
    if (text_size < smallest_shared_text) return TaskCrew(0);
    const std::size_t processors = std::thread::hardware_concurrency();
    const std::size_t threads = std::min(processors, std::max(fewest_threads, text_size / text_per_thread));
    return TaskCrew(threads < 2 ? 0 : threads);
}

RoomAhead make_room_ahead(TaskCrew& crew, std::size_t text_size) {
    RoomAhead ahead;
    if (!read_in_runs(crew, text_size)) return ahead;
    // Too few only costs a regrowth; too many are touched for nothing.
    ahead.items.resize(text_size / core::usual_item_text_size + 1);
    ahead.scratch.resize(crew.size() * runs_per_thread);
    crew.share(ahead.scratch.size(), [&ahead](std::size_t i) { ahead.scratch[i].reserve(scratch_room); });
    return ahead;
}

core::Result<ReadVaultText, core::JsonError> read_vault_text(TaskCrew& crew, std::string_view text) {
    return read_text(crew, text, nullptr, {});
}

core::Result<ReadVaultText, core::JsonError> read_vault_text(TaskCrew& crew, core::SecretBuffer& room, std::size_t size,
                                                             RoomAhead ahead) {
    return read_text(crew, room.view().substr(0, size), &room, std::move(ahead));
}

core::Result<ReadVaultText, core::JsonError> read_vault_text(std::string_view text) {
    TaskCrew crew = vault_text_crew(text.size());
    return read_vault_text(crew, text);
}

core::Result<ReadVaultText, core::JsonError> read_vault_value(const nlohmann::json& value) {
    auto vault = core::vault_from_json_value(value);
    if (!vault) return core::make_unexpected(std::move(vault).error());
    return with_its_json(std::move(*vault));
}

}  // namespace tarvek::backend
