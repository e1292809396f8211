/*
 * Drives dispatch_command with a command name and a JSON payload, and checks both its result and
 * the answer the responder receives. The fixture keeps one scratch folder, AppState and Runtime
 * per test suite, while call() builds fresh services around them for each request and waits for
 * the answer, so commands that answer at once and task commands are tested alike. Commands with a
 * predictable answer are rows of a table compared by exact text; those whose answer holds a random
 * or changing part have their own tests. The clock, LAN address and updater address are fixed so
 * that results do not depend on the computer.
 */
#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/dispatch.h"

#include <algorithm>
#include <future>
#include <tuple>
#include <set>

#include <gtest/gtest.h>

#include "core/testing/case_name.h"
#include "core/testing/scratch_folder.h"

namespace tarvek::backend {
namespace {

// Reports success without opening anything, so the error in the open_url_refused row must come
// from a check made before the launcher is asked.
class FakeLauncher final : public UrlLauncher {
public:
    AppResult<void> launch(const std::string&) override { return {}; }
};

// One state and runtime for every row: the rows here touch no file.
class DispatchTable : public ::testing::Test {
protected:
    // gtest runs this once for the DispatchTable tests and once more for the parameterised
    // Dispatch suite, which inherits it. The two suites therefore do not see each other's sessions
    // or other state.
    static void SetUpTestSuite() {
        dir_ = new core::testing::ScratchFolder;
        // The state is built on the folder's path, so the folder has to exist first. The
        // shared_ptr itself lives on the heap, which is why call() dereferences state_ twice.
        state_ = new std::shared_ptr<AppState>(make_app_state(dir_->path()));
        runtime_ = new Runtime(2, 1);
    }
    static void TearDownTestSuite() {
        // Reverse order of creation: the state still exists while the runtime is destroyed, and
        // the folder is removed after the state that was given its path.
        delete runtime_;
        delete state_;
        delete dir_;
    }

    // Sends one request and returns dispatch_command's result with the answer. The payload must be
    // valid JSON, because json::parse throws before the dispatcher is reached. The arguments go in
    // as a parsed value, not as the message text the bridge hands over.
    static std::pair<bool, CommandAnswer> call(const std::string& name, const std::string& payload) {
        FakeLauncher launcher;
        // The clock stands still at 59 seconds after the epoch. With 30-second TOTP steps that is
        // step 59 / 30 = 1, for which RFC 6238 lists the SHA-1 code 94287082; the rows expect its
        // last six digits, 287082. The same 59 appears as created_at in the session answers.
        CommandServices services{.state = **state_, .runtime = *runtime_, .url_launcher = launcher,
                                 .clock = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(59)); },
                                 .lan_ip = [] { return std::string("192.168.1.20"); },
                                 // Nothing listens there: the update commands never leave the computer.
                                 .updater = {.current_version = "1.0.2", .base_url = "https://127.0.0.1:9",
                                             .ca_file = {}, .signing_key = {}}};
        // A task command answers from the runtime, perhaps after dispatch_command has returned, so
        // the answer travels through a promise instead of a plain variable.
        std::promise<CommandAnswer> promise;
        auto future = promise.get_future();
        Responder responder([&promise](CommandAnswer answer) { promise.set_value(std::move(answer)); });
        // The result only tells whether the name was known. A refused argument still gives true,
        // with the refusal in the answer.
        const bool handled = dispatch_command(
            {.name = name, .args = nlohmann::json::parse(payload), .responder = std::move(responder)}, services);
        // get() blocks until the responder has been called. This also keeps launcher, services and
        // promise, all locals of this function, alive while a task command may still use them.
        return {handled, future.get()};
    }

    // Static because gtest creates a new fixture object for each test, while these must last for
    // the whole suite. As raw pointers they are freed in TearDownTestSuite, in a chosen order, and
    // not at program exit.
    static inline core::testing::ScratchFolder* dir_ = nullptr;
    static inline std::shared_ptr<AppState>* state_ = nullptr;
    static inline Runtime* runtime_ = nullptr;
};

// A set drops duplicates, so an equal size of list and set proves that no name appears twice.
// Adding or removing a command means changing both numbers.
TEST_F(DispatchTable, KnowsTheTwentyOneCommandsOnce) {
    const auto names = command_names();
    EXPECT_EQ(names.size(), 21u);
    EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 21u);
}

// One request and its expected outcome. The rows fill the fields by position, so a new field
// belongs at the end with a default value, as handled has.
struct Row {
    const char* name;
    // gtest finds this through argument-dependent lookup and prints the row's name in failure
    // messages instead of the raw bytes of the struct.
    friend void PrintTo(const Row& c, std::ostream* os) { *os << c.name; }
    const char* command;
    const char* payload;
    bool ok;
    const char* text;  // the compact JSON answer, or the error text
    // False only in the rows with an unknown name; a known command that rejects its arguments
    // keeps true.
    bool handled = true;
};

// Joins the shared fixture with a Row parameter, so that the table rows can use call().
class Dispatch : public DispatchTable, public ::testing::WithParamInterface<Row> {};

// The text is compared byte for byte, so key order, spacing and accents in the answers are part of
// what the page can rely on.
TEST_P(Dispatch, AnswersExactly) {
    const Row& row = GetParam();
    const auto [handled, answer] = call(row.command, row.payload);
    EXPECT_EQ(handled, row.handled);
    EXPECT_EQ(answer.ok, row.ok);
    EXPECT_EQ(answer.text.view(), row.text);
}

// Some rows fix an order of checks. save_vault with a text as version reports the argument
// although the vault is locked, while a well-formed vault gets as far as "Cofre está bloqueado.".
// parse_hibp_matches with no arguments names responseBody, not suffix, because that key is read
// first. The rows ending in value_left_out make sure that a wrong value such as "hunter2" is not
// echoed in the error. The password generator appears with length 0, where the result is the empty
// string whatever the random source gives.
const Row rows[] = {
    {"unknown", "no_such_command", "{}", false, "Comando não encontrado: no_such_command", false},
    {"upper_case_variant", "Vault_Exists", "{}", false, "Comando não encontrado: Vault_Exists", false},
    {"trailing_blank", "vault_exists ", "{}", false, "Comando não encontrado: vault_exists ", false},
    {"empty_name", "", "{}", false, "Comando não encontrado: ", false},

    {"vault_exists_without_file", "vault_exists", "{}", true, "false"},
    {"lock_vault_when_locked", "lock_vault", "{}", true, "null"},
    {"lock_vault_twice", "lock_vault", R"({"extra":true})", true, "null"},

    {"unlock_without_file", "unlock_vault", R"({"masterPassword":""})", false, "Nenhum cofre encontrado no computador."},
    {"unlock_password_number", "unlock_vault", R"({"masterPassword":5})", false,
     "Argumento inválido para o comando unlock_vault: chave masterPassword: esperado texto, recebido número"},
    {"unlock_password_null", "unlock_vault", R"({"masterPassword":null})", false,
     "Argumento inválido para o comando unlock_vault: chave masterPassword: esperado texto, recebido null"},
    {"create_without_arguments", "create_vault", "{}", false,
     "Argumento inválido para o comando create_vault: chave name: a chave está ausente"},
    {"create_without_password", "create_vault", R"({"name":"Casa"})", false,
     "Argumento inválido para o comando create_vault: chave masterPassword: a chave está ausente"},
    {"save_when_locked", "save_vault", R"({"vault":{"id":"00000000-0000-4000-8000-000000000000","name":"x","version":1,"items":[],"created_at":"2026-01-01T00:00:00Z","updated_at":"2026-01-01T00:00:00Z"}})", false, "Cofre está bloqueado."},
    {"save_array_form_when_locked", "save_vault",
     R"({"vault":["00000000-0000-4000-8000-000000000000","x",1,[],"2026-01-01T00:00:00Z","2026-01-01T00:00:00Z"]})",
     false, "Cofre está bloqueado."},
    {"save_without_vault", "save_vault", "{}", false,
     "Argumento inválido para o comando save_vault: chave vault: a chave está ausente"},
    {"save_vault_wrong_type_value_left_out", "save_vault", R"({"vault":{"id":"00000000-0000-4000-8000-000000000000","name":"x","version":"s3cr3t","items":[],"created_at":"2026-01-01T00:00:00Z","updated_at":"2026-01-01T00:00:00Z"}})",
     false, "Argumento inválido para o comando save_vault: chave vault: invalid type: string, expected u32"},
    {"import_when_locked", "import_kaspersky_file", R"({"content":"x","targetFolder":"Work"})", false,
     "Cofre precisa estar desbloqueado para importar."},
    {"password_empty_by_options", "generate_random_password",
     R"({"options":{"length":0,"uppercase":false,"lowercase":false,"numbers":false,"symbols":false,"exclude_ambiguous":false}})",
     true, "\"\""},
    {"password_options_as_array", "generate_random_password", R"({"options":[0,false,false,false,false,false]})", true,
     "\"\""},
    {"password_options_missing", "generate_random_password", "{}", false,
     "Argumento inválido para o comando generate_random_password: chave options: a chave está ausente"},
    {"password_options_field_missing", "generate_random_password", R"({"options":{"length":8}})", false,
     "Argumento inválido para o comando generate_random_password: chave options: missing field `uppercase`"},
    {"password_options_wrong_type_value_left_out", "generate_random_password",
     R"({"options":{"length":"hunter2","uppercase":false,"lowercase":false,"numbers":false,"symbols":false,"exclude_ambiguous":false}})",
     false, "Argumento inválido para o comando generate_random_password: chave options: invalid type: string, expected u64"},
    {"passphrase_options_null", "generate_passphrase", R"({"options":null})", false,
     "Argumento inválido para o comando generate_passphrase: chave options: invalid type: null, expected struct PassphraseOptions"},

    {"totp_rfc6238_time_59", "get_totp_token", R"({"secret":"GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"})", true, R"(["287082",1])"},
    {"totp_secret_normalised_by_the_service", "get_totp_token", R"({"secret":"gezd gnbv-gy3tqojqgezdgnbvgy3tqojq"})", true,
     R"(["287082",1])"},
    {"totp_empty_secret", "get_totp_token", R"({"secret":""})", false, "Erro no TOTP: Chave secreta TOTP vazia"},
    {"totp_digit_one", "get_totp_token", R"({"secret":"1"})", false, "Erro no TOTP: Caractere Base32 inválido: 1"},
    {"totp_secret_number", "get_totp_token", R"({"secret":123})", false,
     "Argumento inválido para o comando get_totp_token: chave secret: esperado texto, recebido número"},

    {"hibp_hashes", "get_password_hibp_hashes", R"({"password":"password"})", true,
     R"(["5BAA6","1E4C9B93F3F0682250B6CF8331B7EE68FD8"])"},
    {"hibp_hashes_empty_password", "get_password_hibp_hashes", R"({"password":""})", true,
     R"(["DA39A","3EE5E6B4B0D3255BFEF95601890AFD80709"])"},
    {"hibp_match_in_lower_case", "parse_hibp_matches",
     R"({"responseBody":"0018A45C4D1DEF81644B54AB7F969B88D65:1\r\n1e4c9b93f3f0682250b6cf8331b7ee68fd8:3730471","suffix":"1E4C9B93F3F0682250B6CF8331B7EE68FD8"})",
     true, "3730471"},
    {"hibp_no_match_is_null", "parse_hibp_matches", R"({"responseBody":"","suffix":"1E4C9B93F3F0682250B6CF8331B7EE68FD8"})",
     true, "null"},
    {"hibp_body_read_first", "parse_hibp_matches", "{}", false,
     "Argumento inválido para o comando parse_hibp_matches: chave responseBody: a chave está ausente"},
    {"hibp_suffix_missing", "parse_hibp_matches", R"({"responseBody":""})", false,
     "Argumento inválido para o comando parse_hibp_matches: chave suffix: a chave está ausente"},

    {"status_without_session", "check_connect_status", R"({"sessionId":"a\"b"})", true,
     R"({"session_id":"a\"b","mode":"","approved":false,"unlocked":false,"expired":true,"vault":null})"},
    {"approval_without_session", "check_connect_approval", R"({"sessionId":"x"})", true, "false"},
    {"approval_id_missing", "check_connect_approval", "{}", false,
     "Argumento inválido para o comando check_connect_approval: chave sessionId: a chave está ausente"},
    {"create_session_mode_missing", "create_connect_session", R"({"Mode":"pair"})", false,
     "Argumento inválido para o comando create_connect_session: chave mode: a chave está ausente"},
    {"no_paired_device", "has_paired_device", "{}", true, "null"},
    {"unpair_without_slot", "unpair_device", "{}", true, "null"},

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

    {"install_update_foreign_address", "install_app_update", R"({"downloadUrl":"https://example.com/x"})", false,
     "Endereço de atualização recusado: só o instalador oficial da Tarvek pode ser instalado."},
    {"install_update_missing_url", "install_app_update", "{}", false,
     "Argumento inválido para o comando install_app_update: chave downloadUrl: a chave está ausente"},
};

// Both commands hand out a session, get_connect_session in mode pair and create_connect_session in
// the mode it was asked for.
TEST_F(DispatchTable, SessionCommandsAnswerTheNewSession) {
    for (const auto& [command, payload, mode] : {std::tuple{"get_connect_session", "{}", "pair"},
                                                 std::tuple{"create_connect_session", R"({"mode":"unlock"})", "unlock"}}) {
        const auto [handled, answer] = call(command, payload);
        // Must stop here on failure: an error text is not JSON, and parsing it would throw and
        // hide the message.
        ASSERT_TRUE(answer.ok) << answer.text.view();
        const auto session = nlohmann::json::parse(answer.text.view());
        const std::string id = session.at("session_id");
        // The id differs on each run, so it is taken from the answer and put back into the
        // expected text, once as session_id and once in the mobile_url. All other parts are fixed,
        // including the address from the lan_ip stub.
        EXPECT_EQ(answer.text.view(), R"({"session_id":")" + id + R"(","mode":")" + mode +
                                   R"(","mobile_url":"http://192.168.1.20:48520/mobile?mode=)" + mode + "&session=" +
                                   id + R"(","approved":false,"unlocked":false,"created_at":59})");
        // This second call has its own services, so the session is found only through the state
        // the fixture shares. Nobody has approved it yet.
        const auto [approval_handled, approval] = call("check_connect_approval", R"({"sessionId":")" + id + "\"}");
        EXPECT_EQ(approval.text.view(), "false");
    }
}

// The updater points at a local port where the connection fails, so the task ends in its
// connection error. handled is true because the command was accepted, and the unknown key in the
// payload is ignored.
TEST_F(DispatchTable, UpdateCheckRunsAsATaskAndAnswersItsError) {
    const auto [handled, answer] = call("check_app_update", R"({"ignored":1})");
    EXPECT_TRUE(handled);
    EXPECT_FALSE(answer.ok);
    // rfind with position 0 tests for a prefix. What follows it describes the particular
    // connection failure and is left open, but is printed if the check fails.
    EXPECT_EQ(answer.text.view().rfind("Falha ao conectar ao servidor de atualizações: ", 0), 0u) << answer.text.view();
}

// The phrase is random, so only its form is checked: the answer must be a quoted JSON string, not
// bare text.
TEST_F(DispatchTable, GeneratorsAnswerAJsonString) {
    const auto [handled, answer] = call(
        "generate_passphrase",
        R"({"options":{"word_count":4,"separator":"-","capitalize":false,"include_number":false,"include_symbol":false}})");
    ASSERT_TRUE(answer.ok) << answer.text.view();
    const auto text = nlohmann::json::parse(answer.text.view());
    ASSERT_TRUE(text.is_string());
    const std::string phrase = text.get<std::string>();
    // Four words joined by "-" have three separators. The count relies on the words themselves
    // holding no hyphen.
    EXPECT_EQ(std::count(phrase.begin(), phrase.end(), '-'), 3);
}

// ValuesIn copies the rows, and case_name supplies the last part of each test's name. gtest
// requires those names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(All, Dispatch, ::testing::ValuesIn(rows),
                         core::testing::case_name);

}  // namespace
}  // namespace tarvek::backend
