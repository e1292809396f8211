/*
 * Answers the browser extension's two GET requests from the shared application state. Each route
 * takes a read guard on the vault, copies out what it needs and turns that copy into JSON through
 * the record tables defined before it. A poisoned lock yields no answer at all, while a locked
 * vault is an ordinary 200. The copied login entries hold passwords in clear, so they are wiped as
 * soon as the JSON text exists.
 */
#include "apps/desktop/server/extension_routes.h"

#include <cstdint>
#include <string>
#include <vector>

#include "apps/desktop/backend/vault_login_index.h"
#include "apps/desktop/server/request_params.h"
#include "core/secret_buffer.h"
#include "core/uuid.h"

namespace tarvek::app {
namespace {

// Keys stand in alphabetical order, and the tests compare whole answers byte by byte, so a renamed
// or moved key shows up there.
constexpr core::JsonField<LoginEntry> login_entry_fields[] = {
    core::json_field<&LoginEntry::id>("id"),
    core::json_field<&LoginEntry::password>("password"),
    core::json_field<&LoginEntry::title>("title"),
    core::json_field<&LoginEntry::totp_secret>("totp_secret"),
    core::json_field<&LoginEntry::url>("url"),
    core::json_field<&LoginEntry::username>("username"),
};
constexpr core::JsonRecord<LoginEntry> login_entry_record{"LoginEntry", login_entry_fields};

}  // namespace
}  // namespace tarvek::app

namespace tarvek::core {
// Has to follow the record it names and precede whatever writes a LoginEntry, because a
// specialisation declared after its first implicit use is ill-formed. It belongs to the codec's
// namespace, hence the closing and reopening of the anonymous one.
template <>
struct JsonCodec<app::LoginEntry> : JsonRecordCodec<app::LoginEntry, app::login_entry_record> {};
}  // namespace tarvek::core

namespace tarvek::app {
namespace {

using core::json_field;
using core::JsonField;
using core::JsonRecord;

// The extension's protocol version; it does not follow the program's own.
constexpr std::string_view extension_api_version = "1.0.0";

struct StatusBody {
    std::string app;
    bool is_unlocked = false;
    std::string lan_ip;
    std::uint32_t port = 0;
    std::string version;
};
constexpr JsonField<StatusBody> status_fields[] = {
    json_field<&StatusBody::app>("app"),       json_field<&StatusBody::is_unlocked>("is_unlocked"),
    json_field<&StatusBody::lan_ip>("lan_ip"), json_field<&StatusBody::port>("port"),
    json_field<&StatusBody::version>("version"),
};
constexpr JsonRecord<StatusBody> status_record{"StatusBody", status_fields};

// The open vault's answer gives the matches; the locked one, no matches and why.
struct LoginsBody {
    bool is_unlocked = false;
    std::vector<LoginEntry> matches;
    std::string message;
};
// Leaves out message, so an open vault without a match answers {"is_unlocked":true,"matches":[]}.
constexpr JsonField<LoginsBody> open_logins_fields[] = {
    json_field<&LoginsBody::is_unlocked>("is_unlocked"),
    json_field<&LoginsBody::matches>("matches"),
};
constexpr JsonRecord<LoginsBody> open_logins_record{"LoginsBody", open_logins_fields};
constexpr JsonField<LoginsBody> locked_logins_fields[] = {
    json_field<&LoginsBody::is_unlocked>("is_unlocked"),
    json_field<&LoginsBody::matches>("matches"),
    json_field<&LoginsBody::message>("message"),
};
constexpr JsonRecord<LoginsBody> locked_logins_record{"LoginsBody", locked_logins_fields};

// Covers the size() bytes in use and not the spare capacity, so call it before a string is cleared
// or shortened.
void wipe_text(std::string& text) { core::wipe_secret(text.data(), text.size()); }

}  // namespace

void LoginEntry::wipe() {
    for (std::string* text : {&id, &password, &title, &url, &username}) wipe_text(*text);
    if (totp_secret) wipe_text(*totp_secret);
}

RouteAnswer status_route(const RouteContext& context) {
    bool unlocked = false;
    {
        auto vault = context.state.unlocked_vault.read_unless_poisoned();
        // A writer that threw while holding the lock has poisoned it; the peer then gets no answer
        // instead of a guess about the vault.
        if (!vault) return std::nullopt;
        unlocked = (*vault)->has_value();
    }
    const StatusBody body{
        .app = "Tarvek Passwords",
        .is_unlocked = unlocked,
        .lan_ip = context.lan_address(),
        .port = context.state.server_port,
        .version = std::string(extension_api_version),
    };
    return json_answer(200, json_body(status_record, body));
}

RouteAnswer logins_route(std::string_view query, const RouteContext& context) {
    LoginsBody body;
    {
        // Readers share the vault: lookups run side by side, and only a command's write waits for them.
        auto vault = context.state.unlocked_vault.read_unless_poisoned();
        if (!vault) return std::nullopt;
        if (!(*vault)->has_value()) {
            body.message = "Cofre está bloqueado no computador.";
            return json_answer(200, json_body(locked_logins_record, body));
        }
        // A missing url becomes an empty text, which matches nothing and still answers 200.
        const std::string url = query_param(query, "url").value_or(std::string());
        // Looked up under the guard already held, so the positions found stay valid for the items
        // until the block ends. Releasing it earlier would let a write move or remove items before
        // they are copied.
        const auto index = backend::vault_login_index(context.state, *vault);
        if (!index) return std::nullopt;
        const core::Vault& open = ***vault;
        const std::vector<std::size_t> found = core::find_indexed_logins(*index, url);
        body.is_unlocked = true;
        // Reserved ahead and filled in place: a moved short text leaves its bytes behind.
        body.matches.reserve(found.size());
        // Each position adds one entry at most, so the reserved room suffices and no reallocation
        // moves a password.
        for (const std::size_t position : found) append_login_entry(body.matches, open.items[position]);
    }
    // The entries are copies, so writing them as JSON needs no lock and holds up no writer.
    std::string text = json_body(open_logins_record, body);
    for (LoginEntry& entry : body.matches) entry.wipe();
    return json_answer(200, std::move(text));
}

bool append_login_entry(std::vector<LoginEntry>& out, const core::VaultItem& item) {
    // The payload's type decides, not item.category: a login payload filed under another category
    // still counts.
    const auto* login = std::get_if<core::LoginPayload>(&item.data);
    if (login == nullptr) return false;
    LoginEntry& entry = out.emplace_back();
    entry.id = core::uuid_to_string(item.id);
    entry.password = login->password;
    entry.title = item.title;
    entry.totp_secret = login->totp_secret;
    entry.url = login->url;
    entry.username = login->username;
    return true;
}

}  // namespace tarvek::app
