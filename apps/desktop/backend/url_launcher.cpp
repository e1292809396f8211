#include "apps/desktop/backend/url_launcher.h"

#include <gio/gio.h>

#include <string_view>

#include "core/text/unicode.h"
#include "core/text/utf8.h"

namespace tarvek::backend {

namespace {

class GioUrlLauncher final : public UrlLauncher {
public:
    AppResult<void> launch(const std::string& url) override {
        GError* error = nullptr;
        if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return {};
        std::string message = error != nullptr && error->message != nullptr ? error->message : "erro desconhecido";
        if (error != nullptr) g_error_free(error);
        return core::make_unexpected(std::move(message));
    }
};

// Control characters, DEL and every Unicode White_Space character (invalid UTF-8 counts too).
bool has_blank_or_control(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto code_point = core::decode_utf8_at(text, pos);
        if (!code_point) return true;
        if (*code_point < 0x20 || *code_point == 0x7f || core::is_white_space(*code_point)) return true;
        if (*code_point >= 0x80 && *code_point < 0xa0) return true;  // C1 controls
    }
    return false;
}

}  // namespace

UrlLauncher& system_url_launcher() {
    static GioUrlLauncher launcher;
    return launcher;
}

bool is_web_address(const std::string& url) {
    if (has_blank_or_control(url)) return false;
    const auto colon = url.find("://");
    if (colon == std::string::npos) return false;
    const std::string scheme = core::ascii_lower(std::string_view(url).substr(0, colon));
    if (scheme != "http" && scheme != "https") return false;
    const std::string_view rest = std::string_view(url).substr(colon + 3);
    const auto authority_end = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, authority_end);
    const auto at = authority.rfind('@');
    const std::string_view host_and_port = at == std::string_view::npos ? authority : authority.substr(at + 1);
    return !host_and_port.empty() && host_and_port.front() != ':';
}

AppResult<void> open_external_url(const std::string& url, UrlLauncher& launcher) {
    constexpr std::string_view prefix = "Falha ao abrir navegador: ";
    if (!is_web_address(url))
        return core::make_unexpected(std::string(prefix) + "o endereço não é um endereço web http ou https");
    auto launched = launcher.launch(url);
    if (!launched) return core::make_unexpected(std::string(prefix) + launched.error());
    return {};
}

}  // namespace tarvek::backend
