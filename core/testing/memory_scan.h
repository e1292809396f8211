#pragma once
// What a person with root on the running computer finds in a process's memory: the secrets a test
// planted (random, so found nowhere else), looked for in the process's private writable mappings.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/crypto/key_derivation.h"
#include "core/models/vault_json.h"
#include "core/random.h"
#include "core/text/hex.h"
#include "core/uuid.h"
#include "core/testing/sample_vault.h"
#include "core/vault_file.h"

namespace tarvek::core::testing {

// A text found nowhere else: random hex after a readable prefix.
inline std::string unique_text(const std::string& prefix) {
    std::array<std::uint8_t, 12> bytes{};
    random_bytes(bytes);
    std::string text = prefix;
    append_hex(text, bytes);
    return text;
}

// Why this build or user cannot scan a process's memory; null when it can.
inline const char* memory_scan_unavailable() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return "a sanitizer's shadow memory is terabytes of mappings, too large to scan, and keeps copies of its own";
#else
    if (::geteuid() != 0) return "reading another process's memory through /proc/PID/mem needs root";
    return nullptr;
#endif
}

struct Needle {
    const char* name;
    std::string bytes;
};

// The names of the needles found in the private writable mappings of `pid`, each with the mapping it
// was found in; nothing when its memory cannot be read.
inline std::optional<std::vector<std::string>> scan_memory(pid_t pid, const std::vector<Needle>& needles) {
    const std::string proc = "/proc/" + std::to_string(pid);
    const int mem = ::open((proc + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (mem < 0) return std::nullopt;
    std::size_t longest = 0;
    for (const auto& needle : needles) longest = std::max(longest, needle.bytes.size());
    std::vector<std::string> found;
    std::ifstream maps(proc + "/maps");
    std::vector<char> chunk;
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, perms;
        fields >> range >> perms;
        if (perms.size() < 4 || perms[0] != 'r' || perms[1] != 'w' || perms[3] != 'p') continue;
        const auto dash = range.find('-');
        const std::uint64_t begin = std::stoull(range.substr(0, dash), nullptr, 16);
        const std::uint64_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
        // Chunks overlap by the longest needle, so none is missed across a boundary.
        constexpr std::uint64_t step = std::uint64_t{1} << 20;
        for (std::uint64_t at = begin; at < end; at += step) {
            const std::uint64_t size = std::min<std::uint64_t>(end - at, step + longest);
            chunk.resize(size);
            const ssize_t got = ::pread(mem, chunk.data(), size, static_cast<off_t>(at));
            if (got <= 0) break;
            const std::string_view view(chunk.data(), static_cast<std::size_t>(got));
            for (const auto& needle : needles)
                if (view.find(needle.bytes) != std::string_view::npos)
                    found.push_back(std::string(needle.name) + " at " + range);
        }
    }
    ::close(mem);
    return found;
}

// The vault text `vault_json` (an answer's "ok" member) with one more login whose password is `password`;
// empty when it is no vault.
// With `other_items` sample logins around it (a large vault is read by several threads).
inline std::string vault_with_login(std::string_view vault_json, const std::string& password, std::size_t other_items = 0) {
    auto vault = parse_vault_json(vault_json);
    if (!vault) return {};
    VaultItem item;
    item.id = new_uuid_v4();
    item.title = "Banco";
    item.data = LoginPayload{.username = "maria", .password = password, .url = "https://banco.example", .totp_secret = {}};
    Vault others = sample_vault("outros", other_items);
    for (std::size_t i = 0; i < other_items / 2; ++i) vault->items.push_back(std::move(others.items[i]));
    vault->items.push_back(std::move(item));
    for (std::size_t i = other_items / 2; i < other_items; ++i) vault->items.push_back(std::move(others.items[i]));
    return vault_to_json(*vault);
}

// The key of the vault file as its bytes; empty when the file cannot be opened with the password.
inline std::string key_bytes(const std::filesystem::path& vault_file, const std::string& master_password) {
    auto envelope = load_vault_file(vault_file);
    if (!envelope) return {};
    auto decoded = decode_envelope(*envelope);
    if (!decoded || !decoded->salt) return {};
    auto key = derive_key(master_password, *decoded->salt);
    if (!key) return {};
    return std::string(reinterpret_cast<const char*>(key->bytes().data()), key->bytes().size());
}

}  // namespace tarvek::core::testing
