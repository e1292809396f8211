// What a person with root on the running computer finds in the host's memory: after lock_vault, none of
// the master password, an item's password or the key; after save_vault, none of the save's request.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/desktop/host/host_process_test_support.h"
#include "core/crypto/key_derivation.h"
#include "core/models/vault_json.h"
#include "core/random.h"
#include "core/testing/scratch_folder.h"
#include "core/text/hex.h"
#include "core/uuid.h"
#include "core/vault_file.h"

namespace tarvek::app {
namespace {

// A text found nowhere else: random hex after a readable prefix.
std::string unique_text(const std::string& prefix) {
    std::array<std::uint8_t, 12> bytes{};
    core::random_bytes(bytes);
    std::string text = prefix;
    core::append_hex(text, bytes);
    return text;
}

struct Needle {
    const char* name;
    std::string bytes;
};

// The names of the needles found in the private writable mappings of `pid`; nothing when its memory
// cannot be read.
std::optional<std::vector<std::string>> scan_memory(pid_t pid, const std::vector<Needle>& needles) {
    const std::string proc = "/proc/" + std::to_string(pid);
    const int mem = ::open((proc + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (mem < 0) return std::nullopt;
    std::size_t longest = 0;
    for (const auto& needle : needles) longest = std::max(longest, needle.bytes.size());
    std::vector<std::string> found;
    std::ifstream maps(proc + "/maps");
    std::vector<char> chunk;
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, perms;
        fields >> range >> perms;
        if (perms.size() < 4 || perms[0] != 'r' || perms[1] != 'w' || perms[3] != 'p') continue;
        const auto dash = range.find('-');
        const std::uint64_t begin = std::stoull(range.substr(0, dash), nullptr, 16);
        const std::uint64_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
        // Chunks overlap by the longest needle, so none is missed across a boundary.
        constexpr std::uint64_t step = std::uint64_t{1} << 20;
        for (std::uint64_t at = begin; at < end; at += step) {
            const std::uint64_t size = std::min<std::uint64_t>(end - at, step + longest);
            chunk.resize(size);
            const ssize_t got = ::pread(mem, chunk.data(), size, static_cast<off_t>(at));
            if (got <= 0) break;
            const std::string_view view(chunk.data(), static_cast<std::size_t>(got));
            for (const auto& needle : needles)
                if (view.find(needle.bytes) != std::string_view::npos)
                    found.push_back(std::string(needle.name) + " at " + range);
        }
    }
    ::close(mem);
    return found;
}

std::string request(int id, const std::string& cmd, const std::string& args) {
    return R"({"id":)" + std::to_string(id) + R"(,"cmd":")" + cmd + R"(","args":)" + args + "}";
}

std::string json_text(const std::string& text) { return "\"" + text + "\""; }  // plain ASCII only

// The created vault (the ok member of create_vault's answer) with one login whose password is `password`.
std::string vault_with_login(const std::string& created_answer, const std::string& password) {
    const auto begin = created_answer.find(R"("ok":)") + 5;
    auto vault = core::parse_vault_json(std::string_view(created_answer).substr(begin, created_answer.size() - begin - 1));
    if (!vault) return {};
    core::VaultItem item;
    item.id = core::new_uuid_v4();
    item.title = "Banco";
    item.data = core::LoginPayload{.username = "maria", .password = password, .url = "https://banco.example", .totp_secret = {}};
    vault->items.push_back(std::move(item));
    return core::vault_to_json(*vault);
}

std::string key_bytes(const std::filesystem::path& vault_file, const std::string& master_password) {
    auto envelope = core::load_vault_file(vault_file);
    if (!envelope) return {};
    auto decoded = core::decode_envelope(std::move(*envelope));
    if (!decoded) return {};
    auto key = core::derive_key(master_password, decoded->salt);
    if (!key) return {};
    return std::string(reinterpret_cast<const char*>(key->bytes().data()), key->bytes().size());
}

class CommandHostMemory : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "a sanitizer's shadow memory is terabytes of mappings, too large to scan, and keeps copies of its own";
#endif
        if (::geteuid() != 0) GTEST_SKIP() << "reading another process's memory through /proc/PID/mem needs root";
    }

    // Starts the host, creates the vault and saves one login with the marker as its password.
    void create_and_save(testing::HostProcess& host) {
        const std::string created = host.answer(request(1, "create_vault",
                                                        R"({"name":"Casa","masterPassword":)" + json_text(master) + "}"));
        ASSERT_EQ(created.rfind(R"({"id":1,"ok":{)", 0), 0u) << created;
        const std::string vault = vault_with_login(created, marker);
        ASSERT_FALSE(vault.empty());
        ASSERT_EQ(host.answer(request(2, "save_vault", R"({"vault":)" + vault + "}")), R"({"id":2,"ok":null})");
    }

    std::vector<std::string> scan(pid_t pid, const std::vector<Needle>& needles) {
        auto found = scan_memory(pid, needles);
        if (!found) ADD_FAILURE() << "the host's memory could not be read";
        return found.value_or(std::vector<std::string>{});
    }

    core::testing::ScratchFolder dir;
    const std::string master = unique_text("Mestra-");
    const std::string marker = unique_text("Marcador-");
};

TEST_F(CommandHostMemory, NothingSecretRemainsAfterLock) {
    testing::HostProcess host({(dir.path() / "data").string()});
    create_and_save(host);
    const std::string unlocked = host.answer(request(3, "unlock_vault", R"({"masterPassword":)" + json_text(master) + "}"));
    ASSERT_NE(unlocked.find(marker), std::string::npos) << unlocked.substr(0, 200);
    // The scan sees what is there: the open vault holds the item's password.
    EXPECT_FALSE(scan(host.pid(), {{"the item's password", marker}}).empty());
    ASSERT_EQ(host.answer(request(4, "lock_vault", "{}")), R"({"id":4,"ok":null})");

    const std::string key = key_bytes(dir.path() / "data" / "vault.zvault", master);
    ASSERT_EQ(key.size(), core::key_size);
    EXPECT_EQ(scan(host.pid(), {{"the master password", master}, {"the item's password", marker}, {"the key", key}}),
              std::vector<std::string>{});
    host.close_input();
    EXPECT_EQ(host.wait(), 0);
}

TEST_F(CommandHostMemory, TheSaveRequestIsGoneOnceItsAnswerLeft) {
    testing::HostProcess host({(dir.path() / "data").string()});
    create_and_save(host);
    // The open vault holds the password itself; only the request's text has it in quotes after its key.
    EXPECT_EQ(scan(host.pid(), {{"the master password", master},
                                {"the save request", R"("password":")" + marker + "\""}}),
              std::vector<std::string>{});
    host.close_input();
    EXPECT_EQ(host.wait(), 0);
}

}  // namespace
}  // namespace tarvek::app
