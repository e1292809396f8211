// Saving through real command hosts on a real folder: two hosts without the folder's lock racing at the
// rename, a file size limit, a failed flush of the folder after the rename, the lock file deleted under a
// running host. strace slows or fails the chosen system calls of the real program.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>

#include "apps/desktop/host/host_process_test_support.h"
#include "core/models/vault_json.h"
#include "core/testing/sample_vault.h"
#include "core/testing/scratch_folder.h"
#include "core/vault_file.h"

namespace tarvek::app {
namespace {

namespace fs = std::filesystem;
using core::testing::read_text;

constexpr const char* password = "senha-longa-1";
const std::string strace = "/usr/bin/strace";
// LeakSanitizer cannot run in a traced process: it would end the host with status 1 at exit.
const std::string untraced_leaks = "ASAN_OPTIONS=detect_leaks=0";

std::string create_line(int id) {
    return R"({"id":)" + std::to_string(id) + R"(,"cmd":"create_vault","args":{"name":"Casa","masterPassword":")" +
           password + R"("}})";
}
std::string unlock_line(int id) {
    return R"({"id":)" + std::to_string(id) + R"(,"cmd":"unlock_vault","args":{"masterPassword":")" + password +
           R"("}})";
}
std::string save_line(int id, const core::Vault& vault) {
    return R"({"id":)" + std::to_string(id) + R"(,"cmd":"save_vault","args":{"vault":)" + core::vault_to_json(vault) +
           "}}";
}
std::string ok_null(int id) { return R"({"id":)" + std::to_string(id) + R"(,"ok":null})"; }
std::string error_of(const std::string& answer) {
    const auto at = answer.find(R"(,"err":")");
    return at == std::string::npos ? std::string() : answer.substr(at + 8, answer.size() - at - 10);
}

core::Vault vault_in(const fs::path& file) {
    auto envelope = core::load_vault_file(file);
    EXPECT_TRUE(envelope.has_value()) << file;
    if (!envelope) return {};
    auto vault = core::open_vault_with_password(*envelope, password);
    EXPECT_TRUE(vault.has_value()) << file;
    return vault ? *vault : core::Vault{};
}

// Every name in the folder with its bytes (a folder's as "(pasta)") and its count of names.
std::map<std::string, std::pair<std::string, std::uintmax_t>> folder_state(const fs::path& folder) {
    std::map<std::string, std::pair<std::string, std::uintmax_t>> state;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const bool directory = entry.is_directory();
        state[entry.path().filename().string()] = {directory ? "(pasta)" : read_text(entry.path()),
                                                   directory ? 0 : fs::hard_link_count(entry.path())};
    }
    return state;
}

bool strace_works() { return fs::exists(strace); }

// Two hosts on one folder whose lock cannot be taken (a folder at tarvek.lock), each unlocking the same file
// and saving at once, their renames slowed so both reach the swap together. Every round the vault opens,
// the one save answered "ok" is in it, the other's session got its conflict file with its vault, and a
// file another writer staged at vault.tmp is never touched.
TEST(CommandHostSave, TwoHostsWithoutTheLockNeverLoseAnAnsweredSave) {
    if (!strace_works()) GTEST_SKIP() << "strace is not installed (scripts/install-deps.sh)";
    core::testing::ScratchFolder dir;
    const fs::path data = dir.path() / "data";
    fs::create_directories(data / "tarvek.lock");
    core::testing::write_text(data / "vault.tmp", "preparado por outro programa");
    const std::vector<std::string> slowed{strace, "-E", untraced_leaks, "-f", "-qq", "-o", "/dev/null",
                                          "-e", "trace=rename,renameat,renameat2",
                                          "-e", "inject=rename,renameat,renameat2:delay_enter=30000", "--"};
    testing::HostProcess first({data.string()}, slowed);
    testing::HostProcess second({data.string()}, slowed);
    ASSERT_EQ(first.answer(create_line(1)).rfind(R"({"id":1,"ok":{)", 0), 0u);

    constexpr int rounds = 50;
    for (int round = 0; round < rounds; ++round) {
        const int id = 10 + round * 10;
        for (auto* host : {&first, &second}) {
            ASSERT_EQ(host->answer(R"({"id":)" + std::to_string(id) + R"(,"cmd":"lock_vault","args":{}})"), ok_null(id));
            ASSERT_EQ(host->answer(unlock_line(id + 1)).rfind(R"({"id":)" + std::to_string(id + 1) + R"(,"ok":{)", 0), 0u);
        }
        const core::Vault mine = core::testing::sample_vault("primeiro " + std::to_string(round), 3);
        const core::Vault theirs = core::testing::sample_vault("segundo " + std::to_string(round), 3);
        auto one = std::async(std::launch::async, [&] { return first.answer(save_line(id + 2, mine)); });
        auto other = std::async(std::launch::async, [&] { return second.answer(save_line(id + 2, theirs)); });
        const std::string answers[2] = {one.get(), other.get()};
        const bool first_won = answers[0] == ok_null(id + 2);
        ASSERT_NE(first_won, answers[1] == ok_null(id + 2)) << "round " << round << ": exactly one save goes in\n"
                                                          << answers[0] << "\n" << answers[1];
        const core::Vault& won = first_won ? mine : theirs;
        const core::Vault& refused = first_won ? theirs : mine;
        EXPECT_EQ(vault_in(data / "vault.zvault"), won) << "round " << round;
        const std::string error = error_of(answers[first_won ? 1 : 0]);
        const std::string lead = "estão em ";
        const auto at = error.find(lead);
        ASSERT_NE(at, std::string::npos) << error;
        const auto start = at + lead.size();
        const fs::path conflict = error.substr(start, error.find(", que abre") - start);
        EXPECT_EQ(vault_in(conflict), refused) << "round " << round;
        EXPECT_EQ(fs::hard_link_count(data / "vault.zvault"), 1u);
    }
    EXPECT_EQ(read_text(data / "vault.tmp"), "preparado por outro programa");
    first.close_input();
    second.close_input();
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(second.wait(), 0);
}

// Under a file size limit the save answers EFBIG, the host lives on, no file changed and the vault keeps
// one name; once the limit is gone the next save goes through.
TEST(CommandHostSave, AFileSizeLimitFailsTheSaveNotTheHost) {
    core::testing::ScratchFolder dir;
    const fs::path data = dir.path() / "data";
    testing::HostProcess host({data.string()});
    ASSERT_EQ(host.answer(create_line(1)).rfind(R"({"id":1,"ok":{)", 0), 0u);
    ASSERT_EQ(host.answer(save_line(2, core::testing::sample_vault("pequeno", 1))), ok_null(2));
    const rlimit limited{8192, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(host.pid(), RLIMIT_FSIZE, &limited, nullptr), 0);
    const auto before = folder_state(data);
    const core::Vault big = core::testing::sample_vault("grande", 200);
    for (int id = 3; id < 6; ++id) {
        EXPECT_EQ(host.answer(save_line(id, big)),
                  R"({"id":)" + std::to_string(id) + R"x(,"err":"Erro de I/O de arquivo: File too large (os error 27)"})x");
        EXPECT_EQ(folder_state(data), before);
        EXPECT_EQ(fs::hard_link_count(data / "vault.zvault"), 1u);
    }
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(host.pid(), RLIMIT_FSIZE, &unlimited, nullptr), 0);
    EXPECT_EQ(host.answer(save_line(6, big)), ok_null(6));
    EXPECT_EQ(vault_in(data / "vault.zvault"), big);
    host.close_input();
    EXPECT_EQ(host.wait(), 0);
}

// The folder's flush after the rename fails (EIO, injected at the host's fourth fsync: the new vault's
// first save flushes its file and its folder, the next save its file, then its folder): that save reports
// it, and the next one replaces the file it wrote, no conflict.
TEST(CommandHostSave, AFailedFolderFlushAfterTheRenameKeepsTheFileKnown) {
    if (!strace_works()) GTEST_SKIP() << "strace is not installed (scripts/install-deps.sh)";
    core::testing::ScratchFolder dir;
    const fs::path data = dir.path() / "data";
    testing::HostProcess host({data.string()}, {strace, "-E", untraced_leaks, "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
                                               "inject=fsync:error=EIO:when=4"});
    ASSERT_EQ(host.answer(create_line(1)).rfind(R"({"id":1,"ok":{)", 0), 0u);
    const core::Vault first = core::testing::sample_vault("primeiro", 2);
    EXPECT_EQ(host.answer(save_line(2, first)),
              R"x({"id":2,"err":"Erro de I/O de arquivo: Input/output error (os error 5)"})x");
    EXPECT_EQ(vault_in(data / "vault.zvault"), first) << "the rename had gone through";
    const core::Vault second = core::testing::sample_vault("segundo", 2);
    EXPECT_EQ(host.answer(save_line(3, second)), ok_null(3));
    EXPECT_EQ(vault_in(data / "vault.zvault"), second);
    host.close_input();
    EXPECT_EQ(host.wait(), 0);
}

TEST(CommandHostSave, TheLockFileDeletedUnderARunningHostStillKeepsTheNextOut) {
    core::testing::ScratchFolder dir;
    const fs::path data = dir.path() / "data";
    testing::HostProcess first({data.string()});
    ASSERT_EQ(first.answer(create_line(1)).rfind(R"({"id":1,"ok":{)", 0), 0u);
    ASSERT_TRUE(fs::remove(data / "tarvek.lock"));
    for (int tries = 0; tries < 500 && !fs::exists(data / "tarvek.lock"); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    testing::HostProcess second({data.string()});
    EXPECT_EQ(second.error_line(),
              "erro: O Tarvek Passwords já está aberto com este cofre em outra sessão ou em outro programa. Feche-o lá "
              "antes de abri-lo aqui. Pasta de dados: " + data.string());
    EXPECT_EQ(second.wait(), 1);
    first.close_input();
    EXPECT_EQ(first.wait(), 0);
}

TEST(CommandHostSave, HelpPrintsTheUsageAndMakesNoFolder) {
    core::testing::ScratchFolder dir;
    const auto was = fs::current_path();
    fs::current_path(dir.path());
    {
        testing::HostProcess host({"--help"});
        EXPECT_EQ(host.answer(""), "uso: tarvek-command-host PASTA_DE_DADOS [--server-port PORTA]");
        EXPECT_EQ(host.wait(), 0);
    }
    fs::current_path(was);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace tarvek::app
