/*
 * Screens an address, then hands it to the desktop's default application. open_external_url runs
 * is_web_address first and calls the launcher only for an address that passes, so a refused one
 * starts nothing. The GIO launcher asks default_handler for an application and starts it; a
 * failure on the way is collected in one GError and returned as text, to which open_external_url
 * adds its prefix.
 */
#include "apps/desktop/backend/url_launcher.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <string_view>

#include "apps/desktop/backend/descriptor_limit.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"

namespace tarvek::backend {

namespace {

// In the browser's process, between fork and exec.
void give_back_descriptor_limit(gpointer) { restore_given_descriptor_limit(0); }

// The application GIO's own g_app_info_launch_default_for_uri would choose: the scheme's handler, else
// the file's.
GAppInfo* default_handler(const std::string& url, GError** error) {
    char* scheme = g_uri_parse_scheme(url.c_str());
    GAppInfo* app = scheme != nullptr && scheme[0] != '\0' ? g_app_info_get_default_for_uri_scheme(scheme) : nullptr;
    g_free(scheme);
    if (app != nullptr) return app;
    GFile* file = g_file_new_for_uri(url.c_str());
    // The scheme lookup reports no error of its own, so it is this query that fills `error` when
    // nothing is found. Either lookup returns a reference the caller must drop.
    app = g_file_query_default_handler(file, nullptr, error);
    g_object_unref(file);
    return app;
}

// Launched by hand rather than by g_app_info_launch_default_for_uri, so the browser starts with the
// descriptor limit this program was given, not the one it raised itself to.
class GioUrlLauncher final : public UrlLauncher {
public:
    AppResult<void> launch(const std::string& url) override {
        GError* error = nullptr;
        bool launched = false;
        if (GAppInfo* app = default_handler(url, &error)) {
            // A one-element list on the stack that borrows the string's bytes: no list to free,
            // and `url` has to outlive the call below.
            GList uris{.data = const_cast<char*>(url.c_str()), .next = nullptr, .prev = nullptr};
            // Only a GDesktopAppInfo has the launch call that takes a function to run in the
            // child, which the descriptor limit needs.
            if (G_IS_DESKTOP_APP_INFO(app)) {
                launched = g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(app), &uris, nullptr, G_SPAWN_SEARCH_PATH,
                                                                     give_back_descriptor_limit, nullptr, nullptr, nullptr, &error);
            } else {
                g_set_error_literal(&error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "o aplicativo padrão não é um programa da área de trabalho");
            }
            g_object_unref(app);
        }
        if (launched) return {};
        // Copied out first, since g_error_free releases the message with the error.
        std::string message = error != nullptr && error->message != nullptr ? error->message : "erro desconhecido";
        if (error != nullptr) g_error_free(error);
        return core::make_unexpected(std::move(message));
    }
};

// Control characters, DEL and every Unicode White_Space character (invalid UTF-8 counts too).
bool has_blank_or_control(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Moves `pos` past the character it decodes; the loop has no other step.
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
    // With no delimiter this is npos and the whole rest is the authority. Cutting here first keeps
    // an '@' in a path or query from being taken for user info.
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
