// The page's own flows in the real window under WebKitWebDriver: create, lock, unlock, and the
// clipboard clearing, with the shell's settings and the real backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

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
        session_ = std::make_unique<WebDriverSession>(program_path, folder_.path() / "data", folder_.path());
        ASSERT_TRUE(session_->ok()) << session_->error();
        ASSERT_TRUE(session_->wait_for("document.querySelector('#vault-name, #unlock-password')"));
    }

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

    std::filesystem::path vault_file() const { return folder_.path() / "data" / "tarvek" / "passwords" / "vault.zvault"; }

    TemporaryFolder folder_;
    std::unique_ptr<WebDriverSession> session_;
};

TEST_F(PageInWindow, CreatesLocksAndUnlocksTheVault) {
    ASSERT_TRUE(session_->wait_for("document.querySelector('#master-confirmation')"));
    type("#vault-name", "Casa");
    type("#master-password", master_password);
    type("#master-confirmation", master_password);
    submit();
    ASSERT_TRUE(session_->wait_for(lock_button_shown));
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

}  // namespace
}  // namespace tarvek::app::testing
