#pragma once
// A small W3C WebDriver client for WebKitWebDriver on 127.0.0.1, enough to drive the real window.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "apps/desktop/main/window_tests/child_process.h"

namespace tarvek::app::testing {

class WebDriverSession {
public:
    // Starts WebKitWebDriver and, through it, `program --automation` with XDG_DATA_HOME=`data_home`.
    // Check ok() before use; error() says what failed.
    WebDriverSession(const std::filesystem::path& program, const std::filesystem::path& data_home,
                     const std::filesystem::path& work_dir,
                     const std::map<std::string, std::optional<std::string>>& environment = {});
    ~WebDriverSession();  // ends the session, which closes the program

    bool ok() const { return !session_id_.empty(); }
    const std::string& error() const { return error_; }

    // The value of a script's return; for the asynchronous form the script calls arguments[0](value).
    nlohmann::json execute(const std::string& script, const nlohmann::json& args = nlohmann::json::array());
    nlohmann::json execute_async(const std::string& script, const nlohmann::json& args = nlohmann::json::array());
    std::string current_url();
    // Clicks the first element matching the CSS selector, as a user would; false when none matches.
    bool click(const std::string& selector);
    // Clicks the first button whose text, trimmed, is `text`.
    bool click_button(const std::string& text);
    // Types `text` into the first element matching the CSS selector; for a file input, `text` is the
    // path of the file to choose. False when none matches or the driver refuses.
    bool send_keys(const std::string& selector, const std::string& text);
    // Waits until the script returns true; false when the script's own deadline passes first.
    bool wait_for(const std::string& condition);

    void end();

private:
    // The driver's id of the first element found, or empty.
    std::string find(const std::string& using_strategy, const std::string& value);
    bool click_element(const std::string& element);
    nlohmann::json send(const std::string& method, const std::string& path, const nlohmann::json& body);

    std::unique_ptr<ChildProcess> driver_;
    std::string base_;
    std::string session_id_;
    std::string error_;
};

}  // namespace tarvek::app::testing
