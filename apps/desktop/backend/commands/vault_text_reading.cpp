#include "apps/desktop/backend/commands/vault_text_reading.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "core/json/json_writer.h"
#include "core/models/vault_json.h"
#include "core/models/vault_wipe.h"
#include "core/secret_buffer.h"

namespace tarvek::backend {

namespace {

// Below this a text reads faster on one thread than the threads take to start.
constexpr std::size_t smallest_shared_text = 512 * 1024;
constexpr unsigned most_threads = 8;
// Runs per thread: small enough that a thread slowed down leaves its share to the others.
constexpr std::size_t runs_per_thread = 4;
// The text of a short login, about: room for the items is made for the text divided by it. Too little
// room only costs a regrowth; too much is touched for nothing.
constexpr std::size_t usual_item_text = 384;
// Room for one item's text, made ahead: secret rooms are mapped and locked, and a mapping made while the
// other threads read stalls their page faults.
constexpr std::size_t scratch_room = 16 * 1024;

void wipe(std::string& text) noexcept { core::wipe_secret(text.data(), text.size()); }

void drop_items(core::VaultItems& items) noexcept {
    core::Vault dropped;
    dropped.items = std::move(items);
    core::wipe_vault(dropped);
}

}  // namespace

std::size_t vault_text_threads(std::size_t text_size) {
    if (text_size < smallest_shared_text) return 0;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, most_threads);
    return threads < 2 ? 0 : threads;
}

VaultTextReader::VaultTextReader(TaskCrew& crew, std::size_t text_size) : crew_(crew) {
    if (crew_.size() < 2 || text_size < smallest_shared_text) return;
    runs_.resize(crew_.size() * runs_per_thread);
    crew_.run(runs_.size(), [this](std::size_t i) {
        try {
            runs_[i].scratch.reserve(scratch_room);
        } catch (...) {
            // Only room not made ahead: the run makes it as it goes.
        }
    });
    try {
        // Made now, the items are read where they stand.
        items_.resize(text_size / usual_item_text + 1);
    } catch (...) {
    }
}

VaultTextReader::~VaultTextReader() { drop_runs(); }

void VaultTextReader::drop_runs() noexcept {
    for (Run& run : runs_) run.json.clear();
    drop_items(items_);
}

std::optional<ReadVaultText> VaultTextReader::read_in_runs(std::string_view text, core::SecretBuffer* room) {
    auto cut = core::cut_vault_text(text, runs_.size());
    if (!cut || cut->runs.empty()) return std::nullopt;
    struct WipeFrame {
        std::string& frame;
        ~WipeFrame() { wipe(frame); }
    } wipe_frame{cut->frame};

    const std::size_t count = cut->runs.size();
    for (std::size_t i = 0; i < count; ++i) runs_[i].text = cut->runs[i];
    // Counted first, each run's items are read straight into their place in the vault's.
    crew_.share(count, [this](std::size_t i) { runs_[i].count = core::count_vault_item_run(runs_[i].text); });
    std::size_t items = 0;
    for (std::size_t i = 0; i < count; ++i) {
        runs_[i].first = items;
        items += runs_[i].count;
    }
    items_.resize(items);
    crew_.share(count, [this](std::size_t i) {
        Run& run = runs_[i];
        try {
            run.read = core::read_vault_item_run(run.text, items_of(run));
            run.as_written = run.read && core::is_written_item_run(run.text, items_of(run), run.scratch);
        } catch (...) {
            run.read = false;
        }
    });
    const auto all_runs = [this, count](auto test) { return std::all_of(runs_.begin(), runs_.begin() + count, test); };
    auto frame = core::parse_vault_json(cut->frame);
    if (!frame || !all_runs([](const Run& run) { return run.read; })) {
        if (frame) core::wipe_vault(*frame);
        return std::nullopt;
    }

    core::Vault vault = std::move(*frame);
    core::VaultJsonFrame around = core::vault_json_frame(vault);
    // Runs of items as this program writes them go into the answer as they stand; only the others are
    // written back, a thread each. The frame around them is always the written one.
    if (!all_runs([](const Run& run) { return run.as_written; })) {
        crew_.share(count, [this](std::size_t i) {
            Run& run = runs_[i];
            if (run.as_written) return;
            try {
                // One room of about the run's size, on huge pages: growing into it would copy and fault.
                run.json.reserve(run.text.size() + run.text.size() / 8 + core::json_spare_room);
                core::write_vault_item_run(run.json, items_of(run));
            } catch (...) {
                run.read = false;
            }
        });
        if (!all_runs([](const Run& run) { return run.read; })) {
            core::wipe_vault(vault);
            wipe(around.head);
            wipe(around.tail);
            return std::nullopt;
        }
    }
    const auto piece = [this](std::size_t i) {
        const Run& run = runs_[i];
        return run.as_written ? run.text : run.json.view();
    };

    std::size_t size = around.head.size() + around.tail.size() + count - 1;
    for (std::size_t i = 0; i < count; ++i) size += piece(i).size();
    // The runs follow one another in the text, a comma apart: with every run as written and the frame
    // around them the written one, the text is the answer.
    const bool text_is_json = room != nullptr && all_runs([](const Run& run) { return run.as_written; }) &&
                              size == text.size() && text.starts_with(around.head) && text.ends_with(around.tail);
    core::SecretBuffer json;
    std::vector<std::size_t> offsets(count);
    if (text_is_json) {
        room->resize(text.size());
        json = std::move(*room);
    } else {
        json.reserve(size);
        json.resize_to_fill(size);  // every byte is written below
        std::size_t at = around.head.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) json.data()[at++] = ',';
            offsets[i] = at;
            at += piece(i).size();
        }
        std::memcpy(json.data(), around.head.data(), around.head.size());
        std::memcpy(json.data() + at, around.tail.data(), around.tail.size());
    }
    wipe(around.head);
    wipe(around.tail);
    vault.items = std::move(items_);
    if (!text_is_json) {
        // Each run is copied into the answer and what it leaves behind wiped, the runs side by side.
        crew_.share(count, [&](std::size_t i) {
            Run& run = runs_[i];
            const std::string_view from = piece(i);
            std::memcpy(json.data() + offsets[i], from.data(), from.size());
            run.json.clear();
        });
    }
    return ReadVaultText{.vault = std::move(vault), .json = std::move(json)};
}

core::Result<ReadVaultText, core::JsonError> VaultTextReader::read(std::string_view text) {
    return read_text(text, nullptr);
}

core::Result<ReadVaultText, core::JsonError> VaultTextReader::read(core::SecretBuffer& room, std::size_t size) {
    return read_text(room.view().substr(0, size), &room);
}

core::Result<ReadVaultText, core::JsonError> VaultTextReader::read_text(std::string_view text, core::SecretBuffer* room) {
    if (!runs_.empty() && text.size() >= smallest_shared_text) {
        if (auto read = read_in_runs(text, room)) return std::move(*read);
        drop_runs();
    }
    auto vault = core::parse_vault_json(text);
    if (!vault) return core::make_unexpected(std::move(vault).error());
    return with_its_json(std::move(*vault), text.size());
}

ReadVaultText with_its_json(core::Vault vault, std::size_t expected_size) {
    core::SecretBuffer json = core::vault_to_secret_json(vault, expected_size);
    return ReadVaultText{.vault = std::move(vault), .json = std::move(json)};
}

core::Result<ReadVaultText, core::JsonError> read_vault_text(StandingCrew& crew, std::string_view text) {
    const std::size_t threads = vault_text_threads(text.size());
    if (threads == 0) {
        TaskCrew none(0);
        return VaultTextReader(none, text.size()).read(text);
    }
    return crew.with(threads, [text](TaskCrew& shared) { return VaultTextReader(shared, text.size()).read(text); });
}

core::Result<ReadVaultText, core::JsonError> read_vault_value(const nlohmann::json& value) {
    auto vault = core::vault_from_json_value(value);
    if (!vault) return core::make_unexpected(std::move(vault).error());
    return with_its_json(std::move(*vault));
}

}  // namespace tarvek::backend
