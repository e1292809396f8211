#pragma once
// Where the updater looks and what it trusts. The addresses of the version file, the setup program
// and its manifest are built here, from the endpoint's base, and nowhere else.

#include <chrono>
#include <cstdint>
#include <string>

namespace tarvek::backend {

struct UpdaterSettings {
    std::string current_version;
    std::string base_url;     // https://host[:port][/path], no trailing slash
    std::string ca_file;      // empty: the system's trust store
    std::string signing_key;  // Base64 of the raw 32-byte Ed25519 public key; empty: no installation
    std::chrono::milliseconds check_limit{6000};
    std::chrono::milliseconds download_limit{60000};
    std::uint64_t max_setup_size = 256ull << 20;  // the hard cap of a setup download, whatever a manifest says
};

// The build's own: its version, endpoint and signing key.
UpdaterSettings built_in_updater_settings();

// The build's settings with the endpoint taken from TARVEK_UPDATE_BASE_URL when that names an https
// address on the loopback interface, so tests of the real program never reach the maker's host.
UpdaterSettings updater_settings_for_program();

std::string version_file_url(const UpdaterSettings& settings);
std::string setup_url(const UpdaterSettings& settings);
// The signed manifest of the setup program, and its detached Ed25519 signature.
std::string setup_manifest_url(const UpdaterSettings& settings);
std::string setup_manifest_signature_url(const UpdaterSettings& settings);

// Whether the address is https://127.x.x.x, https://localhost or https://[::1] (any port and path).
bool is_loopback_https_url(const std::string& url);

}  // namespace tarvek::backend
