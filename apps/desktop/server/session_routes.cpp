/*
 * Serves one pending phone session kept in the shared state: a local caller fetches or renews it,
 * the phone loads a page filled with its id, an approval sets its flag and a poll reads the flags
 * back. Each route takes the session's lock, copies or changes what it needs, and builds its
 * answer after letting go. A lock that cannot be had gives no answer at all. Only the page route
 * takes a second lock, the vault's, and it does so while holding the session's.
 */
#include "apps/desktop/server/session_routes.h"

#include <array>
#include <string>
#include <system_error>

#include "apps/desktop/backend/slot_file.h"
#include "core/base64.h"
#include "core/random.h"
#include "apps/desktop/server/phone_page_fill.h"
#include "apps/desktop/server/request_params.h"
#include "core/uuid.h"

namespace tarvek::app {
namespace {

using backend::ConnectSession;
using core::json_field;
using core::JsonField;
using core::JsonRecord;

// The phone's poll: a session it does not name answers without an id.
struct PollBody {
    bool approved = false;
    bool expired = false;
    std::string session_id;
    bool unlocked = false;
};
constexpr JsonField<PollBody> poll_fields[] = {
    json_field<&PollBody::approved>("approved"),
    json_field<&PollBody::expired>("expired"),
    json_field<&PollBody::session_id>("session_id"),
    json_field<&PollBody::unlocked>("unlocked"),
};
constexpr JsonRecord<PollBody> poll_record{"PollBody", poll_fields};
// The same struct without `session_id` in the list, so the key is absent from the answer rather
// than sent empty.
constexpr JsonField<PollBody> unknown_poll_fields[] = {
    json_field<&PollBody::approved>("approved"),
    json_field<&PollBody::expired>("expired"),
    json_field<&PollBody::unlocked>("unlocked"),
};
constexpr JsonRecord<PollBody> unknown_poll_record{"PollBody", unknown_poll_fields};

// Only builds the value: storing it is left to session_route, which holds the lock while it calls
// this.
ConnectSession new_pairing_session(const RouteContext& context, const std::string& lan_address) {
    ConnectSession session{
        .session_id = core::uuid_to_string(core::new_uuid_v4()),
        .mode = "pair",
        .mobile_url = {},
        .approved = false,
        .unlocked = false,
        .created_at = backend::unix_seconds(context.now),
        .claimed = false,
        .spent = false,
    };
    session.mobile_url = "http://" + lan_address + ":" + std::to_string(context.state.server_port) +
                         "/mobile?mode=pair&session=" + session.session_id;
    return session;
}

// A fresh nonce per page: a script injected into one answer cannot reuse another answer's.
std::string new_script_nonce() {
    // 16 random bytes become 24 base64 characters, padding included.
    std::array<std::uint8_t, 16> bytes{};
    core::random_bytes(bytes);
    return core::base64_encode(bytes);
}

// With the error code passed in, a path that cannot be examined counts as no slot file instead of
// throwing.
bool slot_file_exists(const backend::AppState& state) {
    std::error_code error;
    return std::filesystem::exists(state.biometric_slot_path, error);
}

}  // namespace

RouteAnswer session_route(const RouteContext& context) {
    ConnectSession answer;
    {
        // Held across the lookup and the replacement, so two requests at once share one new session.
        auto held = context.state.connect_session.lock_unless_poisoned();
        if (!held) return std::nullopt;
        const std::string lan_address = context.lan_address();
        auto& pending = **held;
        // A spent session serves nothing more: the caller gets a fresh one.
        if (!pending || pending->spent || backend::session_expired(pending->created_at, context.now))
            pending = new_pairing_session(context, lan_address);
        // Copied out under the lock, so the JSON is written without holding up the other routes.
        answer = *pending;
    }
    return json_answer(200, answer.to_json());
}

RouteAnswer poll_route(std::string_view query, const RouteContext& context) {
    const std::string session_id = query_param(query, "session_id").value_or(std::string());
    std::optional<backend::SessionStatus> status;
    {
        auto held = context.state.connect_session.lock_unless_poisoned();
        if (!held) return std::nullopt;
        status = backend::session_status(**held, session_id, context.now);
    }
    // No session at all and a session with another id get the same fixed answer, so the caller
    // cannot tell which it was.
    if (!status || !status->id_matches) {
        const PollBody unknown{.approved = false, .expired = true, .session_id = {}, .unlocked = false};
        return json_answer(200, json_body(unknown_poll_record, unknown));
    }
    // A matching id reports its own flags even past expiry: a session approved and then 61 s old
    // answers approved and expired both true.
    const PollBody body{.approved = status->approved, .expired = status->expired, .session_id = session_id,
                        .unlocked = status->unlocked};
    return json_answer(200, json_body(poll_record, body));
}

RouteAnswer approve_route(std::string_view query, const RouteContext& context) {
    const std::string session_id = query_param(query, "session_id").value_or(std::string());
    bool approved = false;
    {
        auto held = context.state.connect_session.lock_unless_poisoned();
        if (!held) return std::nullopt;
        auto& pending = **held;
        // A missing parameter was turned into an empty id above, and an empty id never approves.
        // Any mismatch leaves the pending session as it was and gets the 400 answer.
        if (pending && !session_id.empty() && pending->session_id == session_id) {
            pending->approved = true;
            approved = true;
        }
    }
    if (approved) return json_answer(200, outcome_json("Desbloqueio autorizado!", true));
    return json_answer(400, outcome_json("Sessão inválida ou expirada.", false));
}

RouteAnswer phone_page_route(std::string_view query, std::string_view page_template, const RouteContext& context) {
    const std::string session = query_param(query, "session").value_or(std::string());
    const std::string query_mode = query_param(query, "mode").value_or(std::string());
    std::string mode;
    std::string device_name;
    {
        auto held = context.state.connect_session.lock_unless_poisoned();
        if (!held) return std::nullopt;
        const auto& pending = **held;
        // Looked up once, so the choice of mode and the reading of the name go by the same result.
        const bool slot_exists = slot_file_exists(context.state);
        // The mode is settled in this order: the pending session's own when the id matches, then
        // the query's, taken as it stands, then one derived from the slot file and the vault. A
        // pairing session asked for with mode=unlock still gets the pairing page.
        if (pending && pending->session_id == session) {
            mode = pending->mode;
        } else if (!query_mode.empty()) {
            mode = query_mode;
        } else if (slot_exists) {
            // Session before vault: the lock order allows holding both.
            auto vault = context.state.unlocked_vault.read_unless_poisoned();
            if (!vault) return std::nullopt;
            // With a slot file present, an open vault leads to pairing and a locked one to
            // unlocking.
            mode = (*vault)->has_value() ? "pair" : "unlock";
        } else {
            mode = "pair";
        }
        // A slot file that cannot be read leaves the name empty, though its presence has already
        // counted towards the mode.
        if (slot_exists) {
            if (auto slot = backend::read_biometric_slot(context.state.biometric_slot_path)) device_name = slot->device_name;
        }
    }
    // One nonce goes into both the page and the answer's policy header; if they differed, the
    // browser would refuse the page's own script. It is moved away only once the page is filled.
    std::string nonce = new_script_nonce();
    std::string page = fill_phone_page(
        page_template, {.session_id = session, .mode = mode, .paired_device_name = device_name, .script_nonce = nonce});
    return html_answer(std::move(page), std::move(nonce));
}

}  // namespace tarvek::app
