/*
 * Keeps one pending phone session in the shared state and answers questions about it. Creating a
 * session overwrites the held one; the status and approval checks compare the caller's id with the
 * held one under the session lock, so the id of a replaced session no longer matches. The paired
 * phone is kept apart from this, as a slot file on disk. Unpairing deletes that file first and
 * empties the session afterwards.
 */
#include "apps/desktop/backend/commands/connect_commands.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "apps/desktop/backend/slot_file.h"
#include "core/core_error.h"
#include "core/uuid.h"

namespace tarvek::backend {

ConnectSession create_connect_session(AppState& state, const std::string& mode, const LanAddress& lan_address,
                                      std::chrono::system_clock::time_point now) {
    auto held = state.connect_session.lock();
    const std::string address = lan_address();
    ConnectSession session{
        .session_id = core::uuid_to_string(core::new_uuid_v4()),
        .mode = mode,
        .mobile_url = {},
        .approved = false,
        .unlocked = false,
        .created_at = unix_seconds(now),
        .claimed = false,
        .spent = false,
    };
    // The mode goes in unescaped, as the phone page reads it back.
    session.mobile_url = "http://" + address + ":" + std::to_string(state.server_port) + "/mobile?mode=" + mode +
                         "&session=" + session.session_id;
    *held = session;
    return session;
}

ConnectStatus check_connect_status(AppState& state, const std::string& session_id,
                                   std::chrono::system_clock::time_point now) {
    auto held = state.connect_session.lock();
    if (!held->has_value() || (*held)->session_id != session_id) {
        return ConnectStatus{.session_id = session_id, .mode = "", .approved = false, .unlocked = false,
                             .expired = true, .vault = std::nullopt};
    }
    const ConnectSession& session = **held;
    ConnectStatus status{.session_id = session.session_id, .mode = session.mode, .approved = session.approved,
                         .unlocked = session.unlocked, .expired = session_expired(session.created_at, now),
                         .vault = std::nullopt};
    // The flag outlives the vault: if the vault was locked again since, the copy below is empty
    // and the status says unlocked with no vault.
    if (session.unlocked) {
        // Session before vault: the lock order allows holding both here.
        auto vault = state.unlocked_vault.read();
        status.vault = *vault;
    }
    return status;
}

bool check_connect_approval(AppState& state, const std::string& session_id) {
    auto held = state.connect_session.lock();
    return held->has_value() && (*held)->session_id == session_id && ((*held)->approved || (*held)->unlocked);
}

std::optional<PairedDeviceInfo> has_paired_device(const AppState& state) {
    auto slot = read_biometric_slot(state.biometric_slot_path);
    if (!slot) return std::nullopt;
    return PairedDeviceInfo{.device_id = slot->device_id, .device_name = slot->device_name,
                            .paired_at = slot->paired_at};
}

AppResult<void> unpair_device(AppState& state) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(state.biometric_slot_path, error);
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // present, and unlink removes the link itself, not its target.
    if (!error && std::filesystem::exists(status)) {
        // unlink, not remove: a folder at the slot path is an error, never deleted.
        if (::unlink(state.biometric_slot_path.c_str()) != 0)
            return core::make_unexpected(core::io_error_cause({.os_code = errno, .description = {}}));
    }
    // Reached only when the slot is out of the way; the early return above leaves the session
    // held.
    state.connect_session.lock()->reset();
    return {};
}

}  // namespace tarvek::backend
