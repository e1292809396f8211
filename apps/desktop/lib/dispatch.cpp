/*
 * Maps a command name to the function that runs it and turns that function's result into an
 * answer. dispatch_command looks the name up in one constant table, rejects unknown names itself,
 * and otherwise passes the entry to run_and_answer, either on the calling thread or as a runtime
 * task. The bodies share one signature and return JSON text or an error text, which become the
 * responder's answer or rejection. The names given out by command_names are taken from the same
 * table, so the two cannot disagree.
 */
#include "apps/desktop/lib/dispatch.h"

#include <array>
#include <exception>

#include "apps/desktop/lib/command_args.h"
#include "apps/desktop/lib/lan_ip.h"
#include "apps/desktop/lib/log.h"
#include "apps/desktop/lib/update_commands.h"
#include "apps/desktop/lib/vault_commands.h"

namespace tarvek::app {

namespace {

using nlohmann::json;

// With at_once the body runs on the thread that called dispatch_command, which waits for it; with
// task the runtime runs it and the caller goes on.
enum class Runs { at_once, task };

using Body = CommandResult (*)(const CommandArgs& args, CommandServices& services);

struct CommandSpec {
    std::string_view name;
    Runs runs;
    Body body;
};

// The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would
// throw. The indent of -1 keeps the output on one line.
std::string json_text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

CommandResult not_built_yet(const CommandArgs&, CommandServices&) {
    return core::make_unexpected(std::string("Comando ainda não disponível nesta versão."));
}

CommandResult run_vault_exists(const CommandArgs&, CommandServices& services) {
    return std::string(vault_exists(services.state) ? "true" : "false");
}

CommandResult run_lock_vault(const CommandArgs&, CommandServices& services) {
    lock_vault(services.state);
    // An answer is JSON text, so a command with no value to give answers the literal null and not
    // an empty string.
    return std::string("null");
}

CommandResult run_open_external_url(const CommandArgs& args, CommandServices& services) {
    auto url = args.text("url");
    if (!url) return core::make_unexpected(std::move(url).error());
    auto opened = open_external_url(*url, services.url_launcher);
    if (!opened) return core::make_unexpected(std::move(opened).error());
    return std::string("null");
}

CommandResult run_get_local_lan_ip(const CommandArgs&, CommandServices& services) {
    // A lookup set in the services takes the place of get_local_lan_ip; the tests use this to get
    // a fixed address.
    return json_text(services.lan_ip ? services.lan_ip() : get_local_lan_ip());
}

CommandResult run_check_app_update(const CommandArgs&, CommandServices&) { return check_app_update(); }

CommandResult run_install_app_update(const CommandArgs& args, CommandServices&) {
    auto url = args.text("downloadUrl");
    if (!url) return core::make_unexpected(std::move(url).error());
    return install_app_update(*url);
}

// Change the 21 together with the rows: one row too many does not compile, but one too few leaves
// an entry with an empty name and a null body, which a request with an empty name would then
// reach.
constexpr std::array<CommandSpec, 21> command_table{{
    {"vault_exists", Runs::at_once, run_vault_exists},
    {"unlock_vault", Runs::at_once, not_built_yet},
    {"lock_vault", Runs::at_once, run_lock_vault},
    {"save_vault", Runs::at_once, not_built_yet},
    {"create_vault", Runs::at_once, not_built_yet},
    {"generate_random_password", Runs::at_once, not_built_yet},
    {"generate_passphrase", Runs::at_once, not_built_yet},
    {"get_totp_token", Runs::at_once, not_built_yet},
    {"import_kaspersky_file", Runs::at_once, not_built_yet},
    {"get_connect_session", Runs::at_once, not_built_yet},
    {"create_connect_session", Runs::at_once, not_built_yet},
    {"check_connect_approval", Runs::at_once, not_built_yet},
    {"check_connect_status", Runs::at_once, not_built_yet},
    {"has_paired_device", Runs::at_once, not_built_yet},
    {"unpair_device", Runs::at_once, not_built_yet},
    {"get_password_hibp_hashes", Runs::at_once, not_built_yet},
    {"parse_hibp_matches", Runs::at_once, not_built_yet},
    {"open_external_url", Runs::at_once, run_open_external_url},
    {"get_local_lan_ip", Runs::at_once, run_get_local_lan_ip},
    {"check_app_update", Runs::task, run_check_app_update},
    {"install_app_update", Runs::task, run_install_app_update},
}};

// Built at compile time and kept for the whole run, so the span that command_names returns does
// not dangle.
constexpr auto names = [] {
    std::array<std::string_view, command_table.size()> out{};
    for (std::size_t i = 0; i < command_table.size(); ++i) out[i] = command_table[i].name;
    return out;
}();

// The match is exact, case and blanks included, and gives null when no row fits. The pointer leads
// into the constant table, so a task may keep it after dispatch_command has returned.
const CommandSpec* find_command(std::string_view name) {
    for (const auto& spec : command_table)
        if (spec.name == name) return &spec;
    return nullptr;
}

// Runs the body and answers. A body that throws (a bug, or memory exhausted) rejects the request;
// any lock it held is poisoned by then, so the next command that meets it ends the program.
void run_and_answer(const CommandSpec& spec, CommandRequest& request, CommandServices& services) {
    try {
        const CommandArgs args(request.args, spec.name);
        auto result = spec.body(args, services);
        if (result)
            request.responder.answer(std::move(result).value());
        else
            request.responder.reject(std::move(result).error());
    } catch (const std::exception&) {
        // The log and the caller get the command's name only; the exception's own text goes to
        // neither.
        log_error("o comando " + std::string(spec.name) + " falhou com uma exceção");
        request.responder.reject("Erro interno ao executar o comando " + std::string(spec.name) + ".");
    }
}

}  // namespace

std::span<const std::string_view> command_names() { return names; }

// The return value says whether the name is known, not whether the command succeeded:
// open_external_url without its url is rejected and still returns true. For a task, the return may
// come before the answer.
bool dispatch_command(CommandRequest request, CommandServices& services) {
    const CommandSpec* spec = find_command(request.name);
    if (spec == nullptr) {
        request.responder.reject(command_not_found_text(request.name));
        return false;
    }
    if (spec->runs == Runs::task) {
        // shared_ptr: the runtime's task must be copyable, the request is move-only.
        auto shared = std::make_shared<CommandRequest>(std::move(request));
        // The task holds the request through the shared pointer but the services only by
        // reference, so the services must outlive every task started here.
        services.runtime.spawn([spec, shared, &services] { run_and_answer(*spec, *shared, services); });
        return true;
    }
    run_and_answer(*spec, request, services);
    return true;
}

}  // namespace tarvek::app
