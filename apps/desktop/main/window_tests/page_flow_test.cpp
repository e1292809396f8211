// The page's own flows in the real window under WebKitWebDriver: create, lock, unlock, and the
// clipboard clearing, with the shell's settings and the real backend.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/desktop/main/window_tests/child_process.h"
#include "apps/desktop/main/window_tests/webdriver_client.h"
#include "apps/desktop/main/window_tests/window_fixture.h"

namespace tarvek::app::testing {
namespace {

constexpr const char* master_password = "correta-123";
constexpr const char* lock_button_shown =
    "[...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Bloquear Cofre')";

class PageInWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        session_ = std::make_unique<WebDriverSession>(program_path, folder_.path() / "data", folder_.path(),
                                                      environment());
        ASSERT_TRUE(session_->ok()) << session_->error();
        ASSERT_TRUE(session_->wait_for("document.querySelector('#vault-name, #unlock-password')"));
    }

    virtual std::map<std::string, std::optional<std::string>> environment() { return {}; }

    // Types into a field the way React sees it: through the native setter and an input event.
    void type(const std::string& selector, const std::string& text) {
        auto typed = session_->execute(
            "const field = document.querySelector(arguments[0]);"
            "if (!field) return false;"
            "Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, arguments[1]);"
            "field.dispatchEvent(new Event('input', { bubbles: true }));"
            "return true;",
            nlohmann::json::array({selector, text}));
        ASSERT_EQ(typed, true) << selector;
    }

    void submit() { ASSERT_TRUE(session_->click("button[type=submit]")); }

    void create_vault() {
        ASSERT_TRUE(session_->wait_for("document.querySelector('#master-confirmation')"));
        type("#vault-name", "Casa");
        type("#master-password", master_password);
        type("#master-confirmation", master_password);
        submit();
        ASSERT_TRUE(session_->wait_for(lock_button_shown));
    }

    // Opens the import dialog and chooses an export file of two logins in its file input.
    void choose_export_file(const std::string& name) {
        const auto file = folder_.path() / name;
        std::ofstream(file) << "Website name,Website URL,Login,Password,Comment\n"
                               "Correio,https://mail.example.org,ana@example.org,senha-correio-1,\n"
                               "Banco,https://banco.example.org,ana.banco,senha-banco-22,\n";
        ASSERT_TRUE(session_->click_button("Importar do Kaspersky"));
        ASSERT_TRUE(session_->send_keys("input[type=file]", file.string()));
        ASSERT_TRUE(session_->wait_for("document.querySelector('textarea').value.includes('Banco')"));
    }

    std::filesystem::path vault_file() const { return folder_.path() / "data" / "tarvek" / "passwords" / "vault.zvault"; }

    TemporaryFolder folder_;
    std::unique_ptr<WebDriverSession> session_;
};

TEST_F(PageInWindow, CreatesLocksAndUnlocksTheVault) {
    create_vault();
    EXPECT_TRUE(std::filesystem::exists(vault_file()));

    session_->execute(
        "[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Bloquear Cofre').click();");
    ASSERT_TRUE(session_->wait_for("document.querySelector('#unlock-password')"));
    EXPECT_EQ(session_->execute("return document.querySelector('#vault-name') === null;"), true);

    type("#unlock-password", "errada-000");
    submit();
    ASSERT_TRUE(session_->wait_for("document.querySelector('[role=alert]')"));
    EXPECT_EQ(session_->execute("return document.querySelector('[role=alert]').textContent;"),
              "Senha incorreta. Tente novamente.");
    EXPECT_EQ(session_->execute("return document.querySelector('#unlock-password').value;"), "errada-000");

    type("#unlock-password", master_password);
    submit();
    EXPECT_TRUE(session_->wait_for(lock_button_shown));
}

TEST_F(PageInWindow, ClearsTheClipboardAfterTheSetTime) {
    session_->execute("localStorage.setItem('tarvek_clipboard_seconds', '1');");
    type("#vault-name", "Casa de Praia");
    // A copy of the user's own inside a field arms the clearing like every copy of the page.
    ASSERT_EQ(session_->execute("const field = document.querySelector('#vault-name'); field.focus(); field.select();"
                                "return document.execCommand('copy');"),
              true);
    const auto read = "navigator.clipboard.readText().then(arguments[0], (e) => arguments[0]('error: ' + e.name));";
    EXPECT_EQ(session_->execute_async(read), "Casa de Praia");

    auto cleared = session_->execute_async(
        "const done = arguments[0]; const until = Date.now() + 10000;"
        "const poll = () => navigator.clipboard.readText().then((text) => {"
        "  if (text === '' || Date.now() > until) done(text); else setTimeout(poll, 100); });"
        "poll();");
    EXPECT_EQ(cleared, "");
}

// What the system clipboard holds, as another program reads it; empty when nobody offers text.
std::string clipboard_text() { return command_output({"xclip", "-o", "-selection", "clipboard"}); }

// The clearing's notice on screen (the live region that reads it out is left aside).
constexpr const char* notice_shown =
    "[...document.querySelectorAll('div')].some((d) => d.dataset.slot !== 'announcer'"
    " && d.textContent === '🧹 Área de transferência limpa por segurança.')";

class ClipboardInWindow : public PageInWindow {
protected:
    // With the vault open, a text typed into the list's search field, selected and copied there: the
    // page's text is not selectable outside its fields, and every copy in the page arms the clearing.
    void copy_search_text(int clear_after_seconds = 2) {
        session_->execute("localStorage.setItem('tarvek_clipboard_seconds', '" + std::to_string(clear_after_seconds) +
                          "');");
        create_vault();
        session_->execute("[...document.querySelectorAll('button')]"
                          ".find((b) => b.textContent.trim().startsWith('Todas as entradas')).click();");
        ASSERT_TRUE(session_->wait_for("document.querySelector('input[type=search]')"));
        type("input[type=search]", copied_);
        copied_at_ = std::chrono::steady_clock::now();
        ASSERT_EQ(session_->execute("const field = document.querySelector('input[type=search]');"
                                    "field.focus(); field.select(); return document.execCommand('copy');"),
                  true);
        for (int wait = 0; wait < 50 && clipboard_text() != copied_; ++wait) usleep(100'000);
        ASSERT_EQ(clipboard_text(), copied_);
    }

    bool notice() { return session_->execute(std::string("return ") + notice_shown + ";") == true; }

    std::string copied_ = "casa de praia";
    // Just before the copy: at or before the moment the clearing was armed.
    std::chrono::steady_clock::time_point copied_at_;
};

TEST_F(ClipboardInWindow, EmptiesTheClipboardStillHoldingTheCopyAndSaysSo) {
    copy_search_text();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(session_->wait_for(notice_shown));
    EXPECT_EQ(clipboard_text(), "");
}

TEST_F(ClipboardInWindow, KeepsWhatAnotherProgramCopiedAfterThePage) {
    constexpr auto clear_after = std::chrono::seconds(5);
    copy_search_text(clear_after.count());
    ASSERT_FALSE(HasFatalFailure());
    // Another program takes the clipboard and holds it (xclip stays to serve it until it ends).
    ChildOptions xclip;
    xclip.argv = {"sh", "-c", "printf %s 'texto de outro programa' | exec xclip -i -selection clipboard -quiet"};
    xclip.stderr_file = folder_.path() / "xclip.err";
    ChildProcess other(xclip);
    ASSERT_TRUE(other.started());
    for (int wait = 0; wait < 50 && clipboard_text() != "texto de outro programa"; ++wait) usleep(100'000);
    ASSERT_EQ(clipboard_text(), "texto de outro programa");
    // Else the clearing may have run before the other copy, and the test would prove nothing.
    ASSERT_LT(std::chrono::steady_clock::now() - copied_at_, clear_after);

    // Past the clearing's time, and then some: it ran, read another text and left it.
    std::this_thread::sleep_until(copied_at_ + clear_after + std::chrono::seconds(2));
    EXPECT_EQ(clipboard_text(), "texto de outro programa");
    EXPECT_FALSE(notice());
}

// The program's visible windows other than its main window (dialogs of GTK's own).
std::vector<std::string> other_visible_windows() {
    std::istringstream ids(command_output({"xdotool", "search", "--onlyvisible", "--class", "."}));
    std::vector<std::string> others;
    for (std::string id; std::getline(ids, id);) {
        if (id.empty()) continue;
        auto name = command_output({"xdotool", "getwindowname", id});
        if (!name.empty() && name.back() == '\n') name.pop_back();
        if (name != window_title) others.push_back(id);
    }
    return others;
}

TEST_F(PageInWindow, ImportsAnExportFileChosenInTheFileInput) {
    create_vault();
    choose_export_file("kaspersky.csv");
    EXPECT_EQ(session_->execute("return document.body.textContent.includes('kaspersky.csv');"), true);
    ASSERT_TRUE(session_->click_button("Iniciar Importação"));
    ASSERT_TRUE(session_->wait_for("document.body.textContent.includes('2 itens importados com sucesso do Kaspersky!')"));
    EXPECT_EQ(session_->execute("return document.querySelector('[role=dialog]') === null;"), true);
}

std::string file_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::filesystem::path> conflict_files(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("vault.conflict_")) found.push_back(entry.path());
    return found;
}

// Saves refused because another program replaced the vault file: one notice in the backend's own words,
// clear of "Bloquear Cofre", kept until the lock and gone after it; two edits leave one conflict file.
TEST_F(PageInWindow, AConflictIsOneNoticeClearOfTheLockButtonUntilTheLock) {
    create_vault();
    choose_export_file("kaspersky.csv");
    ASSERT_TRUE(session_->click_button("Iniciar Importação"));
    ASSERT_TRUE(session_->wait_for("document.querySelector('[role=dialog]') === null"));

    // Another program's copy put in place by a rename, as sync tools do.
    const auto folder = vault_file().parent_path();
    std::filesystem::copy_file(vault_file(), folder / "de-outro.zvault");
    std::filesystem::rename(folder / "de-outro.zvault", vault_file());
    const std::string replacing = file_text(vault_file());

    session_->execute("[...document.querySelectorAll('button')].find((b) => b.textContent.includes('Todas as entradas')).click();");
    ASSERT_TRUE(session_->wait_for("document.querySelectorAll('button[aria-label=Favoritar]').length === 2"));
    ASSERT_TRUE(session_->click("button[aria-label=Favoritar]"));
    ASSERT_TRUE(session_->wait_for("document.querySelector('[role=alert]')"));
    const std::string text = session_->execute("return document.querySelector('[role=alert]').textContent;");
    const auto conflicts = conflict_files(folder);
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(text, "O arquivo do cofre foi alterado fora desta sessão depois que o cofre foi aberto, por isso não foi "
                    "substituído. As alterações desta sessão estão em " + conflicts[0].string() +
                    ", que abre com a senha mestra desta sessão. Para carregar o arquivo como está agora, bloqueie e "
                    "desbloqueie o cofre; as alterações desta sessão ficam só naquele arquivo. Para ficar com elas, "
                    "feche o programa e ponha aquele arquivo no lugar de " + vault_file().string() +
                    ", como explica o README.");

    // A second edit replaces the session's one conflict file.
    const std::string first_conflict = file_text(conflicts[0]);
    ASSERT_TRUE(session_->click("button[aria-label=Favoritar]"));
    for (int tries = 0; tries < 200 && file_text(conflicts[0]) == first_conflict; ++tries) usleep(50 * 1000);
    EXPECT_NE(file_text(conflicts[0]), first_conflict);
    EXPECT_EQ(conflict_files(folder).size(), 1u);
    EXPECT_EQ(file_text(vault_file()), replacing);

    EXPECT_EQ(session_->execute(
                  "const alert = document.querySelector('[role=alert]').getBoundingClientRect();"
                  "const lock = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Bloquear Cofre')"
                  "  .getBoundingClientRect();"
                  "return alert.right <= lock.left || alert.left >= lock.right || alert.bottom <= lock.top"
                  "  || alert.top >= lock.bottom;"),
              true)
        << "the notice covers Bloquear Cofre";
    ASSERT_TRUE(session_->click_button("Bloquear Cofre"));
    ASSERT_TRUE(session_->wait_for("document.querySelector('#unlock-password')"));
    EXPECT_EQ(session_->execute("return document.querySelector('[role=alert]') === null;"), true);
    type("#unlock-password", master_password);
    submit();
    ASSERT_TRUE(session_->wait_for(lock_button_shown));
    EXPECT_EQ(session_->execute("return document.querySelector('[role=alert]') === null;"), true)
        << "the notice stayed over the vault loaded again";
}

// The page's alert and confirm become the program's own GTK boxes. While one is open, no WebDriver
// command is sent (the driver would answer the box itself); the keyboard answers it, as a user would.
class ScriptDialogInWindow : public PageInWindow {
protected:
    // Opens the box from the page, presses `keys` in it, and returns what the page's call gave back.
    nlohmann::json answer(const std::string& call, const std::vector<std::string>& keys) {
        session_->execute("window.__answer = undefined; setTimeout(() => { window.__answer = " + call + "; }, 0);");
        std::vector<std::string> boxes;
        for (int attempt = 0; attempt < 300 && boxes.empty(); ++attempt) {
            usleep(100 * 1000);
            boxes = other_visible_windows();
        }
        if (boxes.size() != 1u) {
            ADD_FAILURE() << "no message box appeared for " << call;
            return nullptr;
        }
        auto title = command_output({"xdotool", "getwindowname", boxes.front()});
        if (!title.empty() && title.back() == '\n') title.pop_back();
        EXPECT_EQ(title, "Tarvek Passwords");
        command_output({"xdotool", "windowfocus", boxes.front()});
        usleep(200 * 1000);
        for (const auto& key : keys) command_output({"xdotool", "key", key});
        for (int attempt = 0; attempt < 100 && !other_visible_windows().empty(); ++attempt) usleep(100 * 1000);
        EXPECT_TRUE(other_visible_windows().empty()) << "the box stayed open after " << keys.back();
        return session_->execute("return window.__answer === undefined ? null : window.__answer;");
    }
};

TEST_F(ScriptDialogInWindow, ConfirmAnswersTrueOnOkAndFalseOnCancelar) {
    // "OK" is the default button: Return presses it.
    EXPECT_EQ(answer("window.confirm('Tem certeza de que deseja excluir este item?')", {"Return"}), true);
    // Alt+C, the mnemonic of "_Cancelar".
    EXPECT_EQ(answer("window.confirm('Tem certeza de que deseja excluir este item?')", {"alt+c"}), false);
    // Closed without a button: no confirmation either.
    EXPECT_EQ(answer("window.confirm('Tem certeza?')", {"Escape"}), false);
}

TEST_F(ScriptDialogInWindow, AlertClosesOnOk) {
    EXPECT_EQ(answer("(window.alert('Por favor, preencha o título do item.'), 'fechado')", {"Return"}), "fechado");
}

// Under automation WebKit ignores window.print(); the test build hands the page's request to a print
// operation of the shell's own (web_automation.h), which these tests watch.
TEST_F(PageInWindow, KitPrintButtonOpensThePrintDialog) {
    create_vault();
    ASSERT_TRUE(session_->click_button("Kit de Emergência"));
    ASSERT_TRUE(session_->wait_for("document.querySelector('#emergency-kit-sheet')"));
    ASSERT_TRUE(other_visible_windows().empty());

    ASSERT_TRUE(session_->click_button("Imprimir Kit (PDF)"));
    std::vector<std::string> dialogs;
    for (int attempt = 0; attempt < 300 && dialogs.empty(); ++attempt) {
        usleep(100 * 1000);
        dialogs = other_visible_windows();
    }
    ASSERT_EQ(dialogs.size(), 1u) << "no print dialog appeared";
    EXPECT_NE(command_output({"xdotool", "getwindowname", dialogs.front()}).find("Print"), std::string::npos);

    command_output({"xdotool", "windowfocus", dialogs.front()});
    command_output({"xdotool", "key", "Escape"});
    for (int attempt = 0; attempt < 100 && !other_visible_windows().empty(); ++attempt) usleep(100 * 1000);
    EXPECT_TRUE(other_visible_windows().empty());
    EXPECT_EQ(session_->execute("return document.querySelector('#emergency-kit-sheet') !== null;"), true);
}

// "Print to File" as PDF: the sheet alone, whole, and none of the dialog's controls.
class PrintingPageInWindow : public PageInWindow {
protected:
    std::map<std::string, std::optional<std::string>> environment() override {
        // Only GTK's file printer: a machine without a print server answers at once.
        std::filesystem::create_directories(folder_.path() / "config" / "gtk-3.0");
        std::ofstream(folder_.path() / "config" / "gtk-3.0" / "settings.ini") << "[Settings]\ngtk-print-backends=file\n";
        return {{"TARVEK_AUTOMATION_PRINT_FILE", pdf().string()},
                {"XDG_CONFIG_HOME", (folder_.path() / "config").string()},
                {"LANGUAGE", "C"}};
    }
    std::filesystem::path pdf() const { return folder_.path() / "kit.pdf"; }
};

TEST_F(PrintingPageInWindow, KitPrintButtonPrintsTheSheetAlone) {
    create_vault();
    ASSERT_TRUE(session_->click_button("Kit de Emergência"));
    ASSERT_TRUE(session_->click_button("Digitar para imprimir"));
    type("#emergency-kit-sheet input", "cavalo-bateria-42");
    ASSERT_TRUE(session_->click_button("Imprimir Kit (PDF)"));

    std::string text;
    for (int attempt = 0; attempt < 300 && text.find("Como a família deve usar") == std::string::npos; ++attempt) {
        usleep(100 * 1000);
        if (std::filesystem::exists(pdf())) text = command_output({"pdftotext", pdf().string(), "-"});
    }
    for (const char* shown : {"Kit de Emergência do Cofre", "Casa", "0 itens salvos", "cavalo-bateria-42",
                              "Como a família deve usar"}) {
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " missing from:\n" << text;
    }
    for (const char* left_out : {"Imprimir Kit", "Fechar", "Digitar para imprimir", "Deixar espaço em branco",
                                 "Documento físico de recuperação", "Painel Principal", "Bloquear Cofre"}) {
        EXPECT_EQ(text.find(left_out), std::string::npos) << left_out << " printed";
    }
}

}  // namespace
}  // namespace tarvek::app::testing
