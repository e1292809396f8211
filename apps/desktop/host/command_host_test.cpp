/*
 * Tests the command host's line protocol in two ways: in this process, where serve() hands
 * run_command_host a file of requests and collects the answer lines, and as a spawned program,
 * through run_program() or HostProcess. The table of cases pins single answers byte for byte; the
 * tests after it cover nesting depth, line size, answer order, exit codes and a save that runs out
 * of memory. Each test has its own scratch folder, so no vault exists until a test creates one.
 * Where one test starts several processes, the data folder is what they share.
 */
#include "apps/desktop/host/command_host.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/testing/scratch_folder.h"
#include "apps/desktop/host/host_process_test_support.h"
#include "apps/desktop/request_text/request_limits.h"
#include "core/testing/case_name.h"

// POSIX leaves this declaration to the program. run_program hands it to posix_spawn so that the
// child gets this process's environment.
extern char** environ;

namespace tarvek::app {
namespace {

using nlohmann::json;

// getline drops the line feed and also returns a last line that has none: "a\nb" and "a\nb\n" both
// give two lines, and empty text gives none. A count of lines therefore does not show whether the
// last answer was ended.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The whole input is in the file before the host starts, and its end of file is what lets
// run_command_host return. The "data" folder is deliberately not created here, since creating it
// is the host's work.
std::vector<std::string> serve(const core::testing::ScratchFolder& dir, const std::string& input) {
    const auto in_path = dir.path() / "requests";
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // open() below. Binary mode keeps a carriage return as written.
    std::ofstream(in_path, std::ios::binary) << input;
    const int in = ::open(in_path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(in, 0);
    std::ostringstream out;
    EXPECT_EQ(run_command_host(dir.path() / "data", in, out), 0);
    ::close(in);
    return lines_of(out.str());
}

struct Case {
    const char* name;
    // gtest finds this by argument-dependent lookup and shows a failing case by its name instead
    // of a dump of its bytes.
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
    const char* line;
    // Compared as text, not as parsed JSON, so spacing, key order and the spelling of numbers all
    // count.
    const char* answer;
};

class CommandHostLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandHostLine, AnswersOneLine) {
    core::testing::ScratchFolder dir;
    // The line feed is added here, so "empty_line" sends one empty line rather than no input, and
    // "crlf", which ends in a carriage return, arrives as a CRLF line.
    const auto lines = serve(dir, std::string(GetParam().line) + "\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], GetParam().answer);
}

// An accepted id comes back exactly as it was spelled: 1.50e3 is not turned into 1500.0, and
// 18446744073709551616, one more than 64 unsigned bits hold, loses no digit. A missing id counts
// as null. An id of any other type is refused with a null id, even when the command is valid,
// whereas a bad or missing "cmd" still gets its request's id back.
const Case cases[] = {
    {"answer", R"({"id":1,"cmd":"vault_exists","args":{}})", R"({"id":1,"ok":false})"},
    {"string_id", R"({"id":"a","cmd":"lock_vault","args":{}})", R"({"id":"a","ok":null})"},
    {"object_id", R"({"id":{"n":[1]},"cmd":"lock_vault"})",
     R"({"id":null,"err":"O \"id\" do pedido deve ser texto, número ou null."})"},
    {"no_id", R"({"cmd":"lock_vault"})", R"({"id":null,"ok":null})"},
    {"null_id", R"({"id":null,"cmd":"lock_vault"})", R"({"id":null,"ok":null})"},
    {"negative_zero_id", R"({"id":-0,"cmd":"lock_vault"})", R"({"id":-0,"ok":null})"},
    {"huge_id", R"({"id":18446744073709551616,"cmd":"lock_vault"})", R"({"id":18446744073709551616,"ok":null})"},
    {"exponent_id", R"({"id":1.50e3,"cmd":"lock_vault"})", R"({"id":1.50e3,"ok":null})"},
    {"escaped_id", R"({"id":"é\/","cmd":"lock_vault"})", R"({"id":"é\/","ok":null})"},
    {"last_id_counts", R"({"id":1,"id":2,"cmd":"lock_vault"})", R"({"id":2,"ok":null})"},
    {"boolean_id", R"({"id":true,"cmd":"lock_vault"})",
     R"({"id":null,"err":"O \"id\" do pedido deve ser texto, número ou null."})"},
    {"array_id", R"({"id":[1],"cmd":"lock_vault"})",
     R"({"id":null,"err":"O \"id\" do pedido deve ser texto, número ou null."})"},
    {"id_kept_without_cmd", R"({"id":"x"})", R"({"id":"x","err":"O pedido não tem \"cmd\" com o nome do comando."})"},
    {"crlf", "{\"id\":2,\"cmd\":\"vault_exists\"}\r", R"({"id":2,"ok":false})"},
    {"unknown_command", R"({"id":3,"cmd":"Vault_exists","args":{}})",
     R"({"id":3,"err":"Comando não encontrado: Vault_exists"})"},
    {"argument_error", R"({"id":4,"cmd":"open_external_url","args":{}})",
     R"({"id":4,"err":"Argumento inválido para o comando open_external_url: chave url: a chave está ausente"})"},
    {"task_command", R"({"id":5,"cmd":"install_app_update","args":{"downloadUrl":"https://example.com/x"}})",
     R"({"id":5,"err":"Endereço de atualização recusado: só o instalador oficial da Tarvek pode ser instalado."})"},
    {"not_json", "hello", R"({"id":null,"err":"A linha não é um objeto JSON de pedido."})"},
    {"empty_line", "", R"({"id":null,"err":"A linha não é um objeto JSON de pedido."})"},
    {"array", R"([1,"vault_exists"])", R"({"id":null,"err":"A linha não é um objeto JSON de pedido."})"},
    {"cmd_missing", R"({"id":7,"args":{}})", R"({"id":7,"err":"O pedido não tem \"cmd\" com o nome do comando."})"},
    {"cmd_not_text", R"({"id":8,"cmd":5})", R"({"id":8,"err":"O pedido não tem \"cmd\" com o nome do comando."})"},
};

// nested_id(2) gives {"id":[[]],"cmd":"lock_vault"}: well-formed JSON whose only fault is the type
// of its id.
std::string nested_id(std::size_t levels) {
    return R"({"id":)" + std::string(levels, '[') + std::string(levels, ']') + R"(,"cmd":"lock_vault"})";
}

// A recursive parser spends stack on each level, so 65,000 levels would put the whole process at
// risk. Both depths must get the same answer as the shallow "array_id" case, and the third line
// shows that the host is still reading.
TEST(CommandHost, DeepIdIsRefusedAndTheNextLineServed) {
    core::testing::ScratchFolder dir;
    const auto lines = serve(dir, nested_id(65'000) + "\n" + nested_id(200) + "\n" + R"({"id":9,"cmd":"vault_exists"})");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"id":null,"err":"O \"id\" do pedido deve ser texto, número ou null."})");
    EXPECT_EQ(lines[1], lines[0]);
    EXPECT_EQ(lines[2], R"({"id":9,"ok":false})");  // a last line without its line feed still counts
}

TEST(CommandHost, LineOverTheLimitIsRefusedUnreadAndReadingGoesOn) {
    core::testing::ScratchFolder dir;
    std::string input = R"({"id":1,"cmd":"vault_exists"})" "\n";
    input += R"({"id":2,"cmd":"get_password_hibp_hashes","args":{"password":")";
    // The filler alone is as long as the limit, so the JSON around it puts the line over.
    input += std::string(request_text::max_request_bytes, 'a');
    input += "\"}}\n";
    input += R"({"id":3,"cmd":"vault_exists"})" "\n";
    const auto lines = serve(dir, input);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"id":1,"ok":false})");
    // The id is null although the line carries 2: a line over the limit is not parsed for its id.
    EXPECT_EQ(lines[1], R"({"id":null,"err":"Pedido recusado: maior que o limite de 64 MiB."})");
    EXPECT_EQ(lines[2], R"({"id":3,"ok":false})");
}

// Five kinds of line alternate, so each of the 40 slow requests has quick ones right behind it.
// Comparing the whole list makes an answer that overtakes another a failure; the 40 malformed
// lines all get the same null-id answer and can be told apart by position alone.
TEST(CommandHost, EveryAnswerLeavesInArrivalOrder) {
    core::testing::ScratchFolder dir;
    std::string input;
    std::vector<std::string> expected;
    for (int i = 0; i < 200; ++i) {
        const std::string id = std::to_string(i);
        switch (i % 5) {
            case 0:  // answered later, by a runtime thread
                input += R"({"id":)" + id + R"(,"cmd":"install_app_update","args":{"downloadUrl":"https://example.com/x"}})";
                expected.push_back(R"({"id":)" + id +
                                   R"(,"err":"Endereço de atualização recusado: só o instalador oficial da Tarvek pode ser instalado."})");
                break;
            case 1:
                input += "{not json";
                expected.push_back(R"({"id":null,"err":"A linha não é um objeto JSON de pedido."})");
                break;
            case 2:
                input += R"({"id":)" + id + "}";
                expected.push_back(R"({"id":)" + id + R"(,"err":"O pedido não tem \"cmd\" com o nome do comando."})");
                break;
            default:
                input += R"({"id":)" + id + R"(,"cmd":"vault_exists"})";
                expected.push_back(R"({"id":)" + id + R"(,"ok":false})");
        }
        input += "\n";
    }
    EXPECT_EQ(serve(dir, input), expected);
}

// Each row of the table becomes a test of its own, so one wrong answer does not hide the rows
// after it.
INSTANTIATE_TEST_SUITE_P(All, CommandHostLine, ::testing::ValuesIn(cases),
                         core::testing::case_name);

TEST(CommandHost, AnswersEveryRequestOnceAndCreatesTheDataFolder) {
    core::testing::ScratchFolder dir;
    std::string input;
    for (int i = 0; i < 40; ++i) {
        // Ten of the 40 requests are update checks. Their outcome is not pinned here, so only the
        // ids are compared below.
        const char* cmd = i % 4 == 0 ? "check_app_update" : "vault_exists";
        input += R"({"id":)" + std::to_string(i) + R"(,"cmd":")" + cmd + "\"}\n";
    }
    const auto lines = serve(dir, input);
    ASSERT_EQ(lines.size(), 40u);
    std::set<int> ids;
    for (const auto& line : lines) ids.insert(json::parse(line).at("id").get<int>());
    // With 40 lines already counted, 40 different ids mean that no request was answered twice and
    // none was dropped.
    EXPECT_EQ(ids.size(), 40u);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "data"));
}

// The real program, as the browser tests start it.
struct ProgramRun {
    // Stays -1 if the program could not be started, and is also -1 if a signal ended it; a normal
    // exit gives 0 to 255.
    int exit_code = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as empty text, so callers that need content must check for
// it.
std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `memory_kib` > 0: the program runs under `ulimit -v memory_kib`.
ProgramRun run_program(const core::testing::ScratchFolder& dir, const std::vector<std::string>& args, const std::string& input,
                       std::size_t memory_kib = 0) {
    // Files instead of pipes: the child cannot block on a full pipe while this process sits in
    // waitpid. The names are fixed, so a later run in the same folder overwrites them; the results
    // are copied into ProgramRun before that can happen.
    const auto in_path = dir.path() / "stdin", out_path = dir.path() / "stdout", err_path = dir.path() / "stderr";
    std::ofstream(in_path, std::ios::binary) << input;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> words;
    if (memory_kib > 0) words = {"/bin/sh", "-c", "ulimit -v \"$0\" && exec \"$@\"", std::to_string(memory_kib)};
    words.push_back(TARVEK_COMMAND_HOST_PATH);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings in words, so words must be complete before this loop;
    // adding to it later could move them.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ProgramRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // The output files are read only after the child has ended, when they are complete.
        waitpid(pid, &status, 0);
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = read_all(out_path);
    run.err = read_all(err_path);
    return run;
}

TEST(CommandHostProgram, ServesStandardInputAndExitsZeroAtItsEnd) {
    core::testing::ScratchFolder dir;
    // Neither "new" nor "data" exists yet, so the host has to create both levels.
    const auto data = (dir.path() / "new" / "data").string();
    const ProgramRun run = run_program(dir, {data},
                                R"({"id":1,"cmd":"install_app_update","args":{"downloadUrl":""}})"
                                "\n"
                                R"({"id":2,"cmd":"vault_exists","args":{}})"
                                "\n");
    EXPECT_EQ(run.exit_code, 0);
    const auto lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 2u);
    // Compared as a set, because arrival order is the concern of EveryAnswerLeavesInArrivalOrder.
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()),
              (std::set<std::string>{R"({"id":2,"ok":false})",
                                     R"({"id":1,"err":"Endereço de atualização recusado: só o instalador oficial da Tarvek pode ser instalado."})"}));
    EXPECT_TRUE(run.err.empty()) << run.err;
    EXPECT_TRUE(std::filesystem::is_directory(data));
}

// dump() without an indent escapes line feeds inside text, so the request stays on one line
// whatever args hold. The keys come out sorted, args before cmd before id, which the host must
// accept.
std::string request_line(int id, const std::string& cmd, const json& args) {
    return json{{"id", id}, {"cmd", cmd}, {"args", args}}.dump() + "\n";
}

// A save that cannot get its memory fails as a command; the file on disk stays the one before.
TEST(CommandHostProgram, SaveThatCannotAllocateLeavesTheFileIntact) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the memory limit allows";
#endif
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "ThreadSanitizer reserves more address space than the memory limit allows";
#endif
    core::testing::ScratchFolder dir;
    const auto data = (dir.path() / "data").string();
    // This process has ended before the limited one starts, so the unlock below depends on what
    // reached the disk.
    const ProgramRun created = run_program(dir, {data}, request_line(1, "create_vault", {{"name", "Casa"}, {"masterPassword", "senha"}}));
    const auto created_lines = lines_of(created.out);
    ASSERT_EQ(created_lines.size(), 1u);
    const json vault = json::parse(created_lines[0]).at("ok");
    const auto vault_file = dir.path() / "data" / "vault.zvault";
    const std::string file_before = read_all(vault_file);
    ASSERT_FALSE(file_before.empty());

    json large = vault;
    // 60 << 20 is 62,914,560 bytes, which leaves about 4 MiB of the 64 MiB line limit for the rest
    // of the request.
    large["name"] = std::string(60 << 20, 'n');  // fits in a line, not in what the save then needs
    // ulimit -v counts in KiB: 420 << 10 is 430,080 KiB, or 420 MiB of address space.
    const std::size_t limit_kib = std::size_t{420} << 10;
    {
        // The save's line is sent once the unlock has answered: read while the key is still being
        // derived, it would share the limit with the derivation's memory.
        testing::HostProcess limited({data}, {"/bin/sh", "-c", "ulimit -v \"$0\" && exec \"$@\"", std::to_string(limit_kib)});
        // answer() ends the line itself.
        const auto unended = [](std::string line) { return line.substr(0, line.size() - 1); };
        const std::string unlocked = limited.answer(unended(request_line(2, "unlock_vault", {{"masterPassword", "senha"}})));
        // answer() returns empty text when the write fails or no line comes in time, and
        // json::parse would throw on that.
        ASSERT_FALSE(unlocked.empty());
        EXPECT_EQ(json::parse(unlocked).at("ok"), vault);
        const std::string saved = limited.answer(unended(request_line(3, "save_vault", {{"vault", large}})));
        ASSERT_FALSE(saved.empty());
        // On a mismatch only the first 200 characters are printed, since the answer could carry
        // the 60 MiB name.
        EXPECT_EQ(json::parse(saved).at("err"), "Erro interno ao executar o comando save_vault.") << saved.substr(0, 200);
        limited.close_input();
        // A zero exit shows that the failed allocation cost the command and not the process.
        EXPECT_EQ(limited.wait(), 0);
    }
    EXPECT_EQ(read_all(vault_file), file_before);

    // A fresh process without the limit must still open the file with the same password and find
    // the vault as it was created.
    const ProgramRun reopened = run_program(dir, {data}, request_line(4, "unlock_vault", {{"masterPassword", "senha"}}));
    const auto reopened_lines = lines_of(reopened.out);
    ASSERT_EQ(reopened_lines.size(), 1u);
    EXPECT_EQ(json::parse(reopened_lines[0]).at("ok"), vault);
}

TEST(CommandHostProgram, WithoutADataFolderPrintsUsageOnStandardErrorOnly) {
    core::testing::ScratchFolder dir;
    const ProgramRun run = run_program(dir, {}, "");
    EXPECT_EQ(run.exit_code, 2);
    // Standard output carries answers alone, so a program reading it must not meet the usage text
    // there.
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("tarvek-command-host"), std::string::npos);
}

}  // namespace
}  // namespace tarvek::app
