#include "apps/desktop/server/extension_routes.h"

#include <string>

#include "apps/desktop/backend/vault_login_index.h"
#include "apps/desktop/server/request_params.h"
#include "core/uuid.h"

namespace tarvek::app {

namespace {
// The extension's protocol version; it does not follow the program's own.
constexpr std::string_view extension_api_version = "1.0.0";
}  // namespace

RouteAnswer status_route(const RouteContext& context) {
    bool unlocked = false;
    {
        auto vault = context.state.unlocked_vault.read_unless_poisoned();
        if (!vault) return std::nullopt;
        unlocked = (*vault)->has_value();
    }
    const nlohmann::json body = {
        {"app", "Tarvek Passwords"},
        {"is_unlocked", unlocked},
        {"lan_ip", context.lan_address()},
        {"port", context.state.server_port},
        {"version", extension_api_version},
    };
    return json_answer(200, compact_json(body));
}

RouteAnswer logins_route(std::string_view query, const RouteContext& context) {
    nlohmann::json body = nlohmann::json::object();
    {
        // Readers share the vault: lookups run side by side, and only a command's write waits for them.
        auto vault = context.state.unlocked_vault.read_unless_poisoned();
        if (!vault) return std::nullopt;
        if (!(*vault)->has_value()) {
            body = {{"is_unlocked", false}, {"matches", nlohmann::json::array()},
                    {"message", "Cofre está bloqueado no computador."}};
        } else {
            const std::string url = query_param(query, "url").value_or(std::string());
            const auto index = backend::vault_login_index(context.state, *vault);
            if (!index) return std::nullopt;
            const core::Vault& open = ***vault;
            nlohmann::json matches = nlohmann::json::array();
            for (const std::size_t position : core::find_indexed_logins(*index, url))
                if (auto entry = login_entry_json(open.items[position])) matches.push_back(std::move(*entry));
            body = {{"is_unlocked", true}, {"matches", std::move(matches)}};
        }
    }
    return json_answer(200, compact_json(body));
}

std::optional<nlohmann::json> login_entry_json(const core::VaultItem& item) {
    const auto* login = std::get_if<core::LoginPayload>(&item.data);
    if (login == nullptr) return std::nullopt;
    return nlohmann::json{
        {"id", core::uuid_to_string(item.id)},
        {"password", login->password},
        {"title", item.title},
        {"totp_secret", login->totp_secret ? nlohmann::json(*login->totp_secret) : nlohmann::json(nullptr)},
        {"url", login->url},
        {"username", login->username},
    };
}

}  // namespace tarvek::app
