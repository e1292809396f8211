#pragma once
// Opening a web address in the user's default browser.

#include <string>

#include "apps/desktop/backend/app_result.h"
#include "core/result.h"

namespace tarvek::backend {

// Hands an address to whatever opens it. The real one is the desktop's default handler; tests
// use a fake.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Starts the handler without waiting for it; the error is the system's text.
    virtual AppResult<void> launch(const std::string& url) = 0;
};

// The desktop's default handler for the address's scheme (GIO), never a shell command.
UrlLauncher& system_url_launcher();

// Whether the text is an absolute http or https address (scheme in any letter case, a host after
// "//") with no control character and no white space anywhere.
bool is_web_address(const std::string& url);

// The open_external_url command: refuses anything but a web address, then launches it unchanged.
// Fails with "Falha ao abrir navegador: {}" and the cause.
AppResult<void> open_external_url(const std::string& url, UrlLauncher& launcher);

}  // namespace tarvek::backend
