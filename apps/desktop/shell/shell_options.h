#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "apps/desktop/backend/command_request.h"

namespace tarvek::app {

// Takes each command from the page; the request's responder may answer from any thread.
using CommandHandler = std::function<void(backend::CommandRequest)>;

struct ShellOptions {
    std::filesystem::path data_directory;
    CommandHandler commands;
    // Hands a web address to the user's browser; called on the GTK main thread.
    std::function<void(const std::string& url)> open_outside;
    // Lets WebKitWebDriver drive the window; honoured only in builds with TARVEK_WEBDRIVER.
    bool automation = false;
};

}  // namespace tarvek::app
