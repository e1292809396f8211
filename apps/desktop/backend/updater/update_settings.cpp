/*
 * Fills the updater's settings from constants of the build and derives the download addresses from
 * base_url. An environment variable can replace the base, while the signing key and the size cap
 * stay those of the build. The addresses are plain concatenations, so base_url must not end in a
 * slash.
 */
#include "apps/desktop/backend/updater/update_settings.h"

#include <cstdlib>
#include <regex>

#include "apps/desktop/backend/updater/update_build_settings.h"

namespace tarvek::backend {

UpdaterSettings built_in_updater_settings() {
    return {
        .current_version = std::string(build::app_version),
        .base_url = std::string(build::update_base_url),
        .ca_file = {},
        .signing_key = std::string(build::update_signing_key),
        .max_setup_size = build::update_max_setup_size,
    };
}

UpdaterSettings updater_settings_for_program() {
    UpdaterSettings settings = built_in_updater_settings();
    const char* base = std::getenv("TARVEK_UPDATE_BASE_URL");
    // An unset or refused value leaves the build's base in place and reports nothing.
    if (base != nullptr && is_loopback_https_url(base)) settings.base_url = base;
    return settings;
}

std::string version_file_url(const UpdaterSettings& settings) { return settings.base_url + "/version.json"; }

std::string setup_url(const UpdaterSettings& settings) {
    return settings.base_url + "/downloads/Tarvek-Passwords-Setup.exe";
}

std::string setup_manifest_url(const UpdaterSettings& settings) {
    return settings.base_url + "/downloads/Tarvek-Passwords-Setup.manifest";
}

std::string setup_manifest_signature_url(const UpdaterSettings& settings) { return setup_manifest_url(settings) + ".sig"; }

bool is_loopback_https_url(const std::string& url) {
    static const std::regex loopback(R"(https://(127(\.[0-9]{1,3}){3}|localhost|\[::1\])(:[0-9]{1,5})?(/[^?#]*[^/?#])?)");
    return std::regex_match(url, loopback);
}

}  // namespace tarvek::backend
