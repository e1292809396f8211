#include "apps/desktop/host/command_host.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "apps/desktop/backend/test_dir.h"

extern char** environ;

namespace tarvek::app {
namespace {

using nlohmann::json;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> serve(const backend::TestDir& dir, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    EXPECT_EQ(run_command_host(dir.path() / "data", in, out), 0);
    return lines_of(out.str());
}

struct Case {
    const char* name;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
    const char* line;
    const char* answer;
};

class CommandHostLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandHostLine, AnswersOneLine) {
    backend::TestDir dir;
    const auto lines = serve(dir, std::string(GetParam().line) + "\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], GetParam().answer);
}

const Case cases[] = {
    {"answer", R"({"id":1,"cmd":"vault_exists","args":{}})", R"({"id":1,"ok":false})"},
    {"string_id", R"({"id":"a","cmd":"lock_vault","args":{}})", R"({"id":"a","ok":null})"},
    {"object_id", R"({"id":{"n":[1]},"cmd":"lock_vault"})", R"({"id":{"n":[1]},"ok":null})"},
    {"no_id", R"({"cmd":"lock_vault"})", R"({"id":null,"ok":null})"},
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

INSTANTIATE_TEST_SUITE_P(All, CommandHostLine, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandHost, AnswersEveryRequestOnceAndCreatesTheDataFolder) {
    backend::TestDir dir;
    std::string input;
    for (int i = 0; i < 40; ++i) {
        const char* cmd = i % 4 == 0 ? "check_app_update" : "vault_exists";
        input += R"({"id":)" + std::to_string(i) + R"(,"cmd":")" + cmd + "\"}\n";
    }
    const auto lines = serve(dir, input);
    ASSERT_EQ(lines.size(), 40u);
    std::set<int> ids;
    for (const auto& line : lines) ids.insert(json::parse(line).at("id").get<int>());
    EXPECT_EQ(ids.size(), 40u);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "data"));
}

// The real program, as the browser tests start it.
struct ProgramRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ProgramRun run_program(const backend::TestDir& dir, const std::vector<std::string>& args, const std::string& input) {
    const auto in_path = dir.path() / "stdin", out_path = dir.path() / "stdout", err_path = dir.path() / "stderr";
    std::ofstream(in_path, std::ios::binary) << input;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv{const_cast<char*>(TARVEK_COMMAND_HOST_PATH)};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    ProgramRun run;
    if (posix_spawn(&pid, TARVEK_COMMAND_HOST_PATH, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = read_all(out_path);
    run.err = read_all(err_path);
    return run;
}

TEST(CommandHostProgram, ServesStandardInputAndExitsZeroAtItsEnd) {
    backend::TestDir dir;
    const auto data = (dir.path() / "new" / "data").string();
    const ProgramRun run = run_program(dir, {data},
                                R"({"id":1,"cmd":"install_app_update","args":{"downloadUrl":""}})"
                                "\n"
                                R"({"id":2,"cmd":"vault_exists","args":{}})"
                                "\n");
    EXPECT_EQ(run.exit_code, 0);
    const auto lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()),
              (std::set<std::string>{R"({"id":2,"ok":false})",
                                     R"({"id":1,"err":"Endereço de atualização recusado: só o instalador oficial da Tarvek pode ser instalado."})"}));
    EXPECT_TRUE(run.err.empty()) << run.err;
    EXPECT_TRUE(std::filesystem::is_directory(data));
}

TEST(CommandHostProgram, WithoutADataFolderPrintsUsageOnStandardErrorOnly) {
    backend::TestDir dir;
    const ProgramRun run = run_program(dir, {}, "");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("tarvek-command-host"), std::string::npos);
}

}  // namespace
}  // namespace tarvek::app
