#pragma once
// The Connect commands of the desktop side: make the pending phone session, report on it, tell
// whether a phone is paired and remove the pairing.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/app_state.h"
#include "apps/desktop/backend/connect_records.h"
#include "core/result.h"

namespace tarvek::backend {

using LanAddress = std::function<std::string()>;

// Replaces any held session with a new one made at now, its phone link built from the LAN address
// and the server port. The session lock is held across the address lookup, so a server route that
// needs the session waits for the new one. Never fails.
ConnectSession create_connect_session(AppState& state, const std::string& mode, const LanAddress& lan_address,
                                      std::chrono::system_clock::time_point now);

// The held session's report when its id is session_id (with a copy of the open vault once the phone
// unlocked it); otherwise the report of a session that does not match: the asked id, mode "", both
// flags false, expired, no vault.
ConnectStatus check_connect_status(AppState& state, const std::string& session_id,
                                   std::chrono::system_clock::time_point now);

// Whether the held session has this id and is approved or unlocked, whatever its age.
bool check_connect_approval(AppState& state, const std::string& session_id);

// The paired phone, or nothing when no slot can be read (missing, unreadable or invalid alike).
std::optional<PairedDeviceInfo> has_paired_device(const AppState& state);

// Deletes the slot file when there is one, then clears the pending session. When the deletion fails
// the error is the system's message with " (os error N)", and slot and session stay as they were.
AppResult<void> unpair_device(AppState& state);

}  // namespace tarvek::backend
