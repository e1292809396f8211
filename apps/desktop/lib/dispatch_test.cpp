/*
 * Sends requests through dispatch_command and compares the complete answer text with a table of
 * expected rows. The fixture makes one data folder, app state and runtime for the whole suite, and
 * call() hangs a promise on each request, so commands that run at once and commands that run as
 * tasks are awaited the same way. A separate test checks the size and uniqueness of the name list.
 * Since the state is shared, a row that changed it would affect the rows after it.
 */
#include "apps/desktop/lib/dispatch.h"

#include <future>
#include <set>

#include <gtest/gtest.h>

#include "apps/desktop/lib/test_dir.h"

namespace tarvek::app {
namespace {

// Reports success without opening anything, so an error in an open_external_url row cannot come
// from the launcher.
class FakeLauncher final : public UrlLauncher {
public:
    core::Result<void, std::string> launch(const std::string&) override { return {}; }
};

// One state and runtime for every row: the rows here touch no file.
class DispatchTable : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TestDir;
        state_ = new std::shared_ptr<AppState>(make_app_state(dir_->path()));
        runtime_ = new Runtime(2, 1);
    }
    // The reverse of the order of creation: the runtime goes first, while the state and the folder
    // that its tasks might use still exist.
    static void TearDownTestSuite() {
        delete runtime_;
        delete state_;
        delete dir_;
    }

    // Gives back the return value of dispatch_command together with the answer that reached the
    // responder. The payload must be well-formed JSON, because parse throws otherwise.
    static std::pair<bool, CommandAnswer> call(const std::string& name, const std::string& payload) {
        FakeLauncher launcher;
        CommandServices services{.state = **state_, .runtime = *runtime_, .url_launcher = launcher,
                                 .lan_ip = [] { return std::string("192.168.1.20"); }};
        std::promise<CommandAnswer> promise;
        auto future = promise.get_future();
        Responder responder([&promise](CommandAnswer answer) { promise.set_value(std::move(answer)); });
        const bool handled = dispatch_command(
            {.name = name, .args = nlohmann::json::parse(payload), .responder = std::move(responder)}, services);
        // Blocks until the responder has delivered the answer. This also keeps the launcher, the
        // services and the promise, all locals that a task refers to, in place until then;
        // returning earlier would leave the task with dangling references. A command that never
        // answered would hang the test here.
        return {handled, future.get()};
    }

    static inline TestDir* dir_ = nullptr;
    static inline std::shared_ptr<AppState>* state_ = nullptr;
    static inline Runtime* runtime_ = nullptr;
};

// The set drops duplicates, so a size of 21 there as well means that no name occurs twice. Both
// numbers have to follow the command table when it grows.
TEST_F(DispatchTable, KnowsTheTwentyOneCommandsOnce) {
    const auto names = command_names();
    EXPECT_EQ(names.size(), 21u);
    EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 21u);
}

struct Row {
    const char* name;
    const char* command;
    const char* payload;
    bool ok;
    const char* text;  // the compact JSON answer, or the error text
    // What dispatch_command should return. Only the rows with an unknown name set it to false,
    // since a known command that fails still counts as handled.
    bool handled = true;
};

class Dispatch : public DispatchTable, public ::testing::WithParamInterface<Row> {};

TEST_P(Dispatch, AnswersExactly) {
    const Row& row = GetParam();
    const auto [handled, answer] = call(row.command, row.payload);
    EXPECT_EQ(handled, row.handled);
    EXPECT_EQ(answer.ok, row.ok);
    EXPECT_EQ(answer.text, row.text);
}

// The texts are compared whole, so rewording an error means changing its row. For {"url":5},
// value() finds the key, text() sees that it is not a string, and kind_of supplies the final word
// "número". An array payload does not disturb get_local_lan_ip, which reads no argument, but makes
// open_external_url report its key as missing.
const Row rows[] = {
    {"unknown", "no_such_command", "{}", false, "Comando não encontrado: no_such_command", false},
    {"upper_case_variant", "Vault_Exists", "{}", false, "Comando não encontrado: Vault_Exists", false},
    {"trailing_blank", "vault_exists ", "{}", false, "Comando não encontrado: vault_exists ", false},
    {"empty_name", "", "{}", false, "Comando não encontrado: ", false},

    {"vault_exists_without_file", "vault_exists", "{}", true, "false"},
    {"lock_vault_when_locked", "lock_vault", "{}", true, "null"},
    {"lock_vault_twice", "lock_vault", R"({"extra":true})", true, "null"},

    {"lan_ip", "get_local_lan_ip", "{}", true, "\"192.168.1.20\""},
    {"lan_ip_payload_not_object", "get_local_lan_ip", "[1,2]", true, "\"192.168.1.20\""},

    {"open_url", "open_external_url", R"({"url":"https://example.com"})", true, "null"},
    {"open_url_extra_keys", "open_external_url", R"({"url":"https://example.com","x":1})", true, "null"},
    {"open_url_refused", "open_external_url", R"({"url":"file:///etc/passwd"})", false,
     "Falha ao abrir navegador: o endereço não é um endereço web http ou https"},
    {"open_url_missing", "open_external_url", "{}", false,
     "Argumento inválido para o comando open_external_url: chave url: a chave está ausente"},
    {"open_url_null", "open_external_url", R"({"url":null})", false,
     "Argumento inválido para o comando open_external_url: chave url: esperado texto, recebido null"},
    {"open_url_number", "open_external_url", R"({"url":5})", false,
     "Argumento inválido para o comando open_external_url: chave url: esperado texto, recebido número"},
    {"open_url_payload_array", "open_external_url", R"(["https://example.com"])", false,
     "Argumento inválido para o comando open_external_url: chave url: a chave está ausente"},

    {"check_update_task", "check_app_update", "{}", false,
     "Atualizações automáticas não estão disponíveis nesta versão."},
    {"install_update_task", "install_app_update", R"({"downloadUrl":"https://example.com/x"})", false,
     "Atualizações automáticas não estão disponíveis nesta versão."},
    {"install_update_missing_url", "install_app_update", "{}", false,
     "Argumento inválido para o comando install_app_update: chave downloadUrl: a chave está ausente"},
};

// The row's name becomes part of the test's name, so it must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(All, Dispatch, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvek::app
