// The test build's window driven by WebKitWebDriver: the page, its policy, the bridge, the locks.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "apps/desktop/main/window_tests/webdriver_client.h"
#include "apps/desktop/main/window_tests/window_fixture.h"

namespace tarvek::app::testing {
namespace {

// Calls the bridge and settles with ["ok", answer] or ["err", typeof error, error].
constexpr const char* invoke_script =
    "const done = arguments[2];"
    "window.__TARVEK_BRIDGE__.invoke(arguments[0], arguments[1])"
    "  .then((answer) => done(['ok', answer]), (error) => done(['err', typeof error, error]));";

class DrivenWindow : public ::testing::Test {
protected:
    void SetUp() override { open_session(); }

    void open_session(const std::map<std::string, std::optional<std::string>>& environment = {}) {
        ASSERT_FALSE(folder_.path().empty());
        session_.reset();
        // The previous program may still be closing its window; a count taken now would see both.
        for (int attempt = 0; attempt < 200 && count_windows() > 0; ++attempt) usleep(50 * 1000);
        ASSERT_TRUE(wait_until_no_copy_runs()) << "the previous program still runs";
        session_ = std::make_unique<WebDriverSession>(program_path, folder_.path() / "data", folder_.path(),
                                                      environment);
        ASSERT_TRUE(session_->ok()) << session_->error();
        ASSERT_TRUE(session_->wait_for("document.readyState === 'complete' && window.__TARVEK_BRIDGE__"));
    }

    nlohmann::json invoke(const std::string& command, const nlohmann::json& args = nlohmann::json::object()) {
        return session_->execute_async(invoke_script, nlohmann::json::array({command, args}));
    }

    TemporaryFolder folder_;
    std::unique_ptr<WebDriverSession> session_;
};

TEST_F(DrivenWindow, PageComesFromTheAppScheme) {
    EXPECT_EQ(session_->current_url(), "tarvek://app/index.html");
    EXPECT_EQ(session_->execute("return document.title;"), window_title);
    EXPECT_EQ(session_->execute("return window.isSecureContext;"), true);
}

TEST_F(DrivenWindow, DocumentCarriesThePolicyAndUnknownPathsAre404) {
    auto answer = session_->execute_async(
        "const done = arguments[0];"
        "Promise.all(['/index.html', '/no-such-file.js'].map((path) => fetch(path)))"
        "  .then(([page, missing]) => done([page.status, page.headers.get('content-type'),"
        "    page.headers.get('content-security-policy'), missing.status]), (error) => done(String(error)));");
    ASSERT_TRUE(answer.is_array()) << answer;
    EXPECT_EQ(answer[0], 200);
    EXPECT_EQ(answer[1], "text/html; charset=utf-8");
    const std::string policy = answer[2].is_string() ? answer[2].get<std::string>() : "";
    EXPECT_TRUE(policy.starts_with("default-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self'; "
                                   "img-src 'self' data:; connect-src 'self' "))
        << policy;
    EXPECT_NE(policy.find("; object-src 'none'; base-uri 'none'; form-action 'none'; script-src 'self' 'sha256-"),
              std::string::npos)
        << policy;
    EXPECT_EQ(answer[3], 404);
}

TEST_F(DrivenWindow, InlineScriptIsRefused) {
    auto answer = session_->execute_async(
        "const done = arguments[0];"
        "document.addEventListener('securitypolicyviolation',"
        "  (event) => done([event.effectiveDirective, window.inlineRan === true]));"
        "const script = document.createElement('script');"
        "script.textContent = 'window.inlineRan = true;';"
        "document.body.appendChild(script);");
    ASSERT_TRUE(answer.is_array()) << answer;
    EXPECT_EQ(answer[0], "script-src-elem");
    EXPECT_EQ(answer[1], false);
}

TEST_F(DrivenWindow, BridgeAnswersVaultExists) {
    EXPECT_EQ(invoke("vault_exists"), nlohmann::json::parse(R"(["ok", false])"));
}

TEST_F(DrivenWindow, CommandErrorsArriveAsPlainText) {
    auto answer = invoke("unlock_vault", {{"masterPassword", "wrong-password"}});
    EXPECT_EQ(answer, nlohmann::json::parse(R"(["err", "string", "Nenhum cofre encontrado no computador."])"));
}

TEST_F(DrivenWindow, UnknownCommandIsRejectedAtOnce) {
    // The unknown name settles while a key derivation still holds the command worker.
    auto order = session_->execute_async(
        "const done = arguments[0]; const bridge = window.__TARVEK_BRIDGE__; const settled = [];"
        "const note = (label) => (value) => { settled.push([label, value]); if (settled.length === 2) done(settled); };"
        "bridge.invoke('create_vault', { name: 'Cofre', masterPassword: 'senha-de-teste' })"
        "  .then(() => 'ok', (error) => error).then(note('create'));"
        "bridge.invoke('Vault_exists', {}).then(() => 'ok', (error) => typeof error).then(note('unknown'));");
    ASSERT_TRUE(order.is_array()) << order;
    EXPECT_EQ(order[0], nlohmann::json::parse(R"(["unknown", "string"])"));
    EXPECT_EQ(order[1], nlohmann::json::parse(R"(["create", "ok"])"));
    EXPECT_EQ(invoke("vault_exists"), nlohmann::json::parse(R"(["ok", true])"));
}

TEST_F(DrivenWindow, SubFrameCannotPostToTheBridge) {
    // A frame of the app's own origin, added by the test: whatever it posts must get no answer.
    auto outcome = session_->execute_async(
        "const done = arguments[0];"
        "const frame = document.createElement('iframe');"
        "document.body.appendChild(frame);"  // its first document, of the page's own origin
        "{"
        "  const sub = frame.contentWindow;"
        "  const handlers = sub.webkit && sub.webkit.messageHandlers;"
        "  const channel = handlers && handlers.tarvek;"
        "  const bridge = sub.__TARVEK_BRIDGE__;"
        "  if (!channel) { done(['no channel', typeof bridge]); return; }"
        "  Promise.resolve(channel.postMessage(JSON.stringify({ cmd: 'vault_exists', args: {} })))"
        "    .then((answer) => done(['answered', answer]), (error) => done(['refused', String(error)]));"
        "  setTimeout(() => done(['no answer', typeof bridge]), 2000);"
        "}");
    ASSERT_TRUE(outcome.is_array()) << outcome;
    EXPECT_NE(outcome[0], "answered") << outcome;
    EXPECT_NE(outcome[0], "refused") << outcome;
    EXPECT_EQ(outcome[1], "undefined") << outcome;
    // The page's own frame still reaches the commands.
    EXPECT_EQ(invoke("vault_exists"), nlohmann::json::parse(R"(["ok", false])"));
}

// Sends one message to the bridge's address from the page's own scripts, which have no token; settles with
// [status, body] for each of the requests described by arguments[0] ([method, path, headers]).
constexpr const char* raw_bridge_requests_script =
    "const done = arguments[1];"
    "const body = JSON.stringify({ cmd: 'create_vault', args: { name: 'Intruso', masterPassword: 'senha-de-teste' } });"
    "Promise.all(arguments[0].map(([method, path, headers]) =>"
    "  fetch(path, method === 'GET' ? { method, headers } : { method, headers, body })"
    "    .then(async (answer) => [answer.status, await answer.text()], (error) => ['failed', String(error)])))"
    "  .then(done);";

TEST_F(DrivenWindow, BridgeRefusesRequestsWithoutItsToken) {
    const auto answers = session_->execute_async(
        raw_bridge_requests_script,
        nlohmann::json::array({nlohmann::json::parse(R"([
            ["POST", "/bridge/command", {}],
            ["POST", "/bridge/command", {"Tarvek-Bridge-Token": ""}],
            ["POST", "/bridge/command", {"Tarvek-Bridge-Token": "0000000000000000000000000000000000000000000000000000000000000000"}],
            ["POST", "tarvek://app/bridge/command", {"Tarvek-Bridge-Token": "tarvek"}]
        ])")}));
    ASSERT_TRUE(answers.is_array()) << answers;
    for (const auto& answer : answers) {
        EXPECT_EQ(answer, nlohmann::json::parse(R"([403, "Pedido recusado: origem não permitida."])")) << answers;
    }
    // None of them created a vault; the page's own bridge object still reaches the commands.
    EXPECT_EQ(invoke("vault_exists"), nlohmann::json::parse(R"(["ok", false])"));
}

TEST_F(DrivenWindow, BridgeTakesOnlyPostsToItsAddress) {
    const auto answers = session_->execute_async(
        raw_bridge_requests_script,
        nlohmann::json::array({nlohmann::json::parse(R"([
            ["GET", "/bridge/command", {}],
            ["PUT", "/bridge/command", {}],
            ["POST", "/bridge/command/", {}],
            ["POST", "/bridge/command?cmd=create_vault", {}],
            ["POST", "/bridge", {}],
            ["POST", "/index.html", {}]
        ])")}));
    ASSERT_TRUE(answers.is_array()) << answers;
    ASSERT_EQ(answers.size(), 6u) << answers;
    EXPECT_EQ(answers[0], nlohmann::json::parse(R"([405, "Pedido recusado: origem não permitida."])"));
    EXPECT_EQ(answers[1], nlohmann::json::parse(R"([405, "Pedido recusado: origem não permitida."])"));
    for (int other = 2; other < 5; ++other) EXPECT_EQ(answers[other], nlohmann::json::parse(R"([404, "Not Found"])"));
    EXPECT_EQ(answers[5][0], 200);  // the page's document, as for a GET
    EXPECT_EQ(invoke("vault_exists"), nlohmann::json::parse(R"(["ok", false])"));
}

// Defines sendRaw(id, text): sends a message no bridge object writes, as the bridge's request event, and
// settles with the bridge world's answer event for that id.
constexpr const char* send_raw_script =
    "const sendRaw = (id, text) => new Promise((resolve) => {"
    "  document.addEventListener('tarvek-bridge-answer', (event) => {"
    "    const answer = JSON.parse(event.detail);"
    "    if (answer.id === id) resolve(answer);"
    "  });"
    "  document.dispatchEvent(new CustomEvent('tarvek-bridge-request', { detail: JSON.stringify({ id, text }) }));"
    "});";

TEST_F(DrivenWindow, RejectionsKeepTheirTexts) {
    // Through the page's bridge object, and one message no bridge object writes, sent as its event.
    const auto answers = session_->execute_async(
        std::string(send_raw_script) +
        "const done = arguments[0]; const bridge = window.__TARVEK_BRIDGE__;"
        "const settle = (promise) => promise.then((value) => ['ok', value], (error) => ['err', typeof error, error]);"
        "const raw = sendRaw(-7, 'vault_exists').then((answer) => ['err', typeof answer.error, answer.error]);"
        "Promise.all([settle(bridge.invoke('Vault_exists', {})), settle(bridge.invoke('save_vault', {})),"
        "  settle(bridge.invoke('unlock_vault', { masterPassword: 'çã' })), raw]).then(done);");
    EXPECT_EQ(answers, nlohmann::json::parse(R"([
        ["err", "string", "Comando não encontrado: Vault_exists"],
        ["err", "string", "Argumento inválido para o comando save_vault: chave vault: a chave está ausente"],
        ["err", "string", "Nenhum cofre encontrado no computador."],
        ["err", "string", "Pedido inválido: falta o nome do comando."]
    ])"));
}

TEST_F(DrivenWindow, MessageInAnotherFormWaitsForTheRunningCommand) {
    // The name stands second, so only the worker's reading of the whole text finds it: the command still
    // runs after the vault that was asked for first exists, never beside its creation.
    const auto answer = session_->execute_async(
        std::string(send_raw_script) +
        "const done = arguments[0];"
        "window.__TARVEK_BRIDGE__.invoke('create_vault', { name: 'Cofre', masterPassword: 'senha-de-teste' });"
        "sendRaw(-8, '{\"args\":{},\"cmd\":\"vault_exists\"}').then((answer) => done([answer.ok, answer.value]));");
    EXPECT_EQ(answer, nlohmann::json::parse(R"([true, "true"])"));
}

TEST_F(DrivenWindow, RequestOverTheSizeLimitGetsTheRefusal) {
    const auto answer = session_->execute_async(
        "const done = arguments[0];"
        "window.__TARVEK_BRIDGE__.invoke('save_vault', { vault: 'a'.repeat(64 * 1024 * 1024) })"
        "  .then((value) => done(['ok', value]), (error) => done(['err', typeof error, error]));");
    EXPECT_EQ(answer, nlohmann::json::parse(R"(["err", "string", "Pedido recusado: maior que o limite de 64 MiB."])"));
    EXPECT_EQ(invoke("vault_exists"), nlohmann::json::parse(R"(["ok", false])"));
}

TEST_F(DrivenWindow, CommandsKeepTheOrderOfTheCalls) {
    // Saves of 10,000 items (about 4 MB) and of none, each followed by a look at the vault in memory (an
    // import that adds nothing answers it), all sent at once: each look must see the save just before it.
    // Then a lock and an unlock read the last large vault back whole.
    const auto outcome = session_->execute_async(
        "const done = arguments[0]; const bridge = window.__TARVEK_BRIDGE__;"
        "const fail = (error) => done(['failed', String(error)]);"
        "bridge.invoke('create_vault', { name: 'Ordem', masterPassword: 'senha-de-teste' }).then((vault) => {"
        "  const items = Array.from({ length: 10000 }, (_, n) => ({"
        "    id: `00000000-0000-4000-8000-${n.toString(16).padStart(12, '0')}`, title: `Conta ${n}`,"
        "    category: 'Login', folder: 'Personal', favorite: false, notes: null, tags: [],"
        "    data: { Login: { username: `pessoa${n}`, password: `Senha-${n}-forte!`, url: 'https://example.com', totp_secret: null } },"
        "    created_at: vault.created_at, updated_at: vault.created_at }));"
        "  const looks = [];"
        "  for (let k = 1; k <= 5; k += 1) {"
        "    bridge.invoke('save_vault', { vault: { ...vault, name: `ordem-${k}`, items: k % 2 ? items : [] } }).catch(fail);"
        "    looks.push(bridge.invoke('import_kaspersky_file', { content: 'nada aqui', targetFolder: 'Personal' })"
        "      .then(([added, seen]) => [added, seen.name, seen.items.length]));"
        "  }"
        "  bridge.invoke('lock_vault', {}).catch(fail);"
        "  const back = bridge.invoke('unlock_vault', { masterPassword: 'senha-de-teste' }).then((opened) =>"
        "    [opened.name, opened.items.length, opened.items[9999].title, opened.items[9999].data.Login.password]);"
        "  return Promise.all([Promise.all(looks), back]).then(done);"
        "}).catch(fail);");
    EXPECT_EQ(outcome, nlohmann::json::parse(R"([
        [[0, "ordem-1", 10000], [0, "ordem-2", 0], [0, "ordem-3", 10000], [0, "ordem-4", 0], [0, "ordem-5", 10000]],
        ["ordem-5", 10000, "Conta 9999", "Senha-9999-forte!"]
    ])"));
}

// A loopback listener that only counts who connects.
class Listener {
public:
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 4);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { close(fd_); }
    int port() const { return port_; }
    bool was_called() const {
        pollfd waiting{fd_, POLLIN, 0};
        return poll(&waiting, 1, 0) > 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_F(DrivenWindow, NavigationOutsideTheAppIsRefused) {
    Listener outside;
    const std::string address = "http://127.0.0.1:" + std::to_string(outside.port()) + "/";
    session_->execute("window.stayed = true; location.href = arguments[0];", nlohmann::json::array({address}));
    // The page starts the navigation after the script returns; a request made by a later script reaches
    // the shell after the navigation's policy question, so once it is answered the decision is made.
    session_->execute_async("fetch('/index.html').then(() => arguments[0](true));");
    EXPECT_EQ(session_->current_url(), "tarvek://app/index.html");
    EXPECT_EQ(session_->execute("return window.stayed === true;"), true);
    EXPECT_FALSE(outside.was_called());
}

TEST_F(DrivenWindow, LocalStorageSurvivesARestart) {
    session_->execute("localStorage.setItem('tarvek_clipboard_seconds', '45');");
    session_->end();
    open_session();
    EXPECT_EQ(session_->execute("return localStorage.getItem('tarvek_clipboard_seconds');"), "45");
}

TEST_F(DrivenWindow, WebLinkForANewWindowGoesToTheBrowser) {
    // A stand-in default browser for https that writes down the address it was given.
    const auto opened = folder_.path() / "opened-address";
    const auto applications = folder_.path() / "data" / "applications";
    std::filesystem::create_directories(applications);
    std::ofstream(applications / "stand-in-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Stand-in browser\n"
        << "Exec=sh -c 'printf %s \"$1\" > " << opened.string() << "' sh %u\n"
        << "MimeType=x-scheme-handler/https;\n";
    std::filesystem::create_directories(folder_.path() / "config");
    std::ofstream(folder_.path() / "config" / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/https=stand-in-browser.desktop\n";
    open_session({{"XDG_CONFIG_HOME", (folder_.path() / "config").string()}});

    session_->execute(
        "const link = document.createElement('a'); link.id = 'outside'; link.textContent = 'ajuda';"
        "link.href = 'https://example.com/ajuda'; link.target = '_blank'; link.rel = 'noopener';"
        "link.style = 'position:fixed;top:0;left:0;z-index:99999;background:#fff;padding:20px';"
        "document.body.appendChild(link);");
    ASSERT_TRUE(session_->click("#outside"));
    std::string address;
    for (int attempt = 0; attempt < 2000 && address.empty(); ++attempt) {
        std::ifstream file(opened);
        std::getline(file, address);
        if (address.empty()) usleep(10 * 1000);  // the stand-in browser runs on its own
    }
    EXPECT_EQ(address, "https://example.com/ajuda");
    EXPECT_EQ(session_->current_url(), "tarvek://app/index.html");
    EXPECT_EQ(count_windows(), 1);
}

class DrivenWindowWithoutDataDirectory : public DrivenWindow {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        std::filesystem::create_directories(folder_.path() / "data" / "tarvek");
        std::ofstream(folder_.path() / "data" / "tarvek" / "passwords") << "not a folder";
        open_session();
    }
};

TEST_F(DrivenWindowWithoutDataDirectory, OpensAndFindsNoVault) {
    EXPECT_EQ(invoke("vault_exists"), nlohmann::json::parse(R"(["ok", false])"));
}

}  // namespace
}  // namespace tarvek::app::testing
