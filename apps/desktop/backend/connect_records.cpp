/*
 * Turns the Connect records into JSON, reads the slot back, and works out a session's age and
 * state. Each field table ties a member to its JSON key, and the core writers go through that
 * table; the slot's table also serves from_json. session_status asks session_expired for the age,
 * which takes its clock from unix_seconds, so the rounding to whole seconds is done in one place.
 */
#include "apps/desktop/backend/connect_records.h"

#include "core/json/json_fields.h"
#include "core/models/model_codecs.h"
#include "core/models/vault_wipe.h"

namespace tarvek::backend {

namespace {

using core::json_field;
using core::JsonField;
using core::JsonRecord;

// The output follows the order of these entries, and a member without one, such as `claimed`, is
// not written.
constexpr JsonField<ConnectSession> session_fields[] = {
    json_field<&ConnectSession::session_id>("session_id"), json_field<&ConnectSession::mode>("mode"),
    json_field<&ConnectSession::mobile_url>("mobile_url"), json_field<&ConnectSession::approved>("approved"),
    json_field<&ConnectSession::unlocked>("unlocked"),     json_field<&ConnectSession::created_at>("created_at"),
};
constexpr JsonRecord<ConnectSession> session_record{"ConnectSession", session_fields};

// The vault a phone unlocked, or null.
struct OptionalVaultCodec {
    static constexpr bool optional = true;
    template <core::JsonReader R>
    static core::JsonStatus read(R& reader, std::optional<core::Vault>& out) {
        if (reader.peek() == core::JsonToken::null) {
            out.reset();
            return reader.read_null();
        }
        // emplace puts a fresh vault in `out` before reading starts, so after a failed read `out`
        // still holds a value: go by the returned status.
        return core::JsonCodec<core::Vault>::read(reader, out.emplace());
    }
    template <class Out>
    static void write(Out& out, const std::optional<core::Vault>& vault) {
        if (vault) {
            core::JsonCodec<core::Vault>::write(out, *vault);
        } else {
            out += "null";
        }
    }
};

constexpr JsonField<ConnectStatus> status_fields[] = {
    json_field<&ConnectStatus::session_id>("session_id"), json_field<&ConnectStatus::mode>("mode"),
    json_field<&ConnectStatus::approved>("approved"),     json_field<&ConnectStatus::unlocked>("unlocked"),
    json_field<&ConnectStatus::expired>("expired"),       json_field<&ConnectStatus::vault, OptionalVaultCodec>("vault"),
};
constexpr JsonRecord<ConnectStatus> status_record{"ConnectStatus", status_fields};

constexpr JsonField<PairedDeviceInfo> device_fields[] = {
    json_field<&PairedDeviceInfo::device_id>("device_id"),
    json_field<&PairedDeviceInfo::device_name>("device_name"),
    json_field<&PairedDeviceInfo::paired_at>("paired_at"),
};
constexpr JsonRecord<PairedDeviceInfo> device_record{"PairedDeviceInfo", device_fields};

// Moving an entry changes the slot file's layout and also which value of the array form lands in
// which member.
constexpr JsonField<BiometricSlot> slot_fields[] = {
    json_field<&BiometricSlot::device_id>("device_id"), json_field<&BiometricSlot::device_name>("device_name"),
    json_field<&BiometricSlot::paired_at>("paired_at"), json_field<&BiometricSlot::nonce>("nonce"),
    json_field<&BiometricSlot::ciphertext>("ciphertext"),
};
constexpr JsonRecord<BiometricSlot> slot_record{"BiometricSlot", slot_fields};

}  // namespace

std::string ConnectSession::to_json() const {
    std::string out;
    core::write_record(out, session_record, *this);
    return out;
}

ConnectStatus::~ConnectStatus() {
    // This body runs before the members are destroyed, while the vault's memory can still be
    // overwritten. Declaring the destructor also leaves the struct without an implicit move, so
    // std::move on a status copies the vault and each copy wipes its own.
    if (vault) core::wipe_vault(*vault);
}

std::string ConnectStatus::to_json() const {
    std::string out;
    core::write_record(out, status_record, *this);
    return out;
}

std::string PairedDeviceInfo::to_json() const {
    std::string out;
    core::write_record(out, device_record, *this);
    return out;
}

std::string BiometricSlot::to_json() const {
    std::string out;
    core::write_record_pretty(out, slot_record, *this);
    return out;
}

core::Result<BiometricSlot, core::JsonError> BiometricSlot::from_json(std::string_view text) {
    return core::parse_record_text(text, slot_record);
}

std::uint64_t unix_seconds(std::chrono::system_clock::time_point now) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    // Without the clamp, a count of -5 would turn into a huge unsigned number.
    return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

bool session_expired(std::uint64_t created_at, std::chrono::system_clock::time_point now) {
    if (now.time_since_epoch().count() < 0) return false;
    const std::uint64_t seconds = unix_seconds(now);
    // The subtraction is unsigned: a session made 100 seconds ahead of `now` would wrap to an
    // enormous age and expire at once, so it counts as 0.
    const std::uint64_t elapsed = created_at > seconds ? 0 : seconds - created_at;
    // Strictly more: an age of 60 is still valid, 61 is not.
    return elapsed > session_lifetime_seconds;
}

std::optional<SessionStatus> session_status(const std::optional<ConnectSession>& session, std::string_view session_id,
                                            std::chrono::system_clock::time_point now) {
    if (!session) return std::nullopt;
    return SessionStatus{
        .id_matches = session->session_id == session_id,
        .approved = session->approved,
        .unlocked = session->unlocked,
        .expired = session_expired(session->created_at, now),
    };
}

}  // namespace tarvek::backend
