#pragma once
// The Connect records: the pending phone session, its status report, the paired phone as the page
// sees it, and the paired phone's slot kept on disk; with the session expiry rule.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/json_error.h"
#include "core/models/vault.h"
#include "core/result.h"

namespace tarvek::backend {

// A session expires once more than this many whole seconds have passed since it was made.
inline constexpr std::uint64_t session_lifetime_seconds = 60;

struct ConnectSession {
    std::string session_id;  // version 4 UUID, lower-case hyphenated
    std::string mode;        // "pair" or "unlock", as the caller gave it
    std::string mobile_url;
    bool approved = false;
    bool unlocked = false;
    std::uint64_t created_at = 0;  // whole seconds since 1970; 0 for a clock before 1970
    // Not in the record's JSON. A session serves one pairing or unlocking: `claimed` while a phone's
    // request is using it, `spent` once one succeeded.
    bool claimed = false;
    bool spent = false;

    std::string to_json() const;  // compact, every record field in this order
};

struct ConnectStatus {
    std::string session_id;
    std::string mode;
    bool approved = false;
    bool unlocked = false;
    bool expired = true;
    std::optional<core::Vault> vault;  // a copy of the open vault: wiped when the status is dropped

    ~ConnectStatus();
    std::string to_json() const;  // compact; an absent vault is null
};

struct PairedDeviceInfo {
    std::string device_id;
    std::string device_name;
    std::uint64_t paired_at = 0;

    std::string to_json() const;  // compact
};

struct BiometricSlot {
    std::string device_id;
    std::string device_name;
    std::uint64_t paired_at = 0;
    std::string nonce;       // Base64 of the 12-byte AES-GCM nonce
    std::string ciphertext;  // Base64 of the vault key sealed with the phone's secret, tag appended

    // The slot file's form: seven lines, two-space indent, line feeds, none after the closing brace.
    std::string to_json() const;
    // Strict JSON text holding an object (any member order, each field once, other keys skipped) or
    // an array of the five fields in order, with only white space around it. The error's message is
    // for diagnostics only, never for the user.
    static core::Result<BiometricSlot, core::JsonError> from_json(std::string_view text);
};

// Whole seconds since 1970 at now; 0 when now is before 1970.
std::uint64_t unix_seconds(std::chrono::system_clock::time_point now);

// True once more than 60 whole seconds have passed since created_at (a created_at in the future
// counts as no time passed). A clock before 1970 makes no session expire.
bool session_expired(std::uint64_t created_at, std::chrono::system_clock::time_point now);

struct SessionStatus {
    bool id_matches = false;
    bool approved = false;
    bool unlocked = false;
    bool expired = false;
};

// Nothing when no session is held; otherwise the four answers, the flags filled whether the id
// matches or not.
std::optional<SessionStatus> session_status(const std::optional<ConnectSession>& session, std::string_view session_id,
                                            std::chrono::system_clock::time_point now);

}  // namespace tarvek::backend
