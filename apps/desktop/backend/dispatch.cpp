#include "apps/desktop/backend/dispatch.h"

#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "apps/desktop/backend/command_answers.h"
#include "apps/desktop/backend/command_row.h"
#include "apps/desktop/backend/commands/connect_commands.h"
#include "apps/desktop/backend/commands/import_command.h"
#include "apps/desktop/backend/commands/update_commands.h"
#include "apps/desktop/backend/commands/vault_commands.h"
#include "apps/desktop/backend/log.h"
#include "apps/desktop/backend/url_launcher.h"
#include "core/crypto/breach/breach.h"
#include "core/crypto/generator/option_readers.h"
#include "core/crypto/generator/passphrase.h"
#include "core/crypto/generator/password.h"
#include "core/crypto/totp/totp.h"
#include "core/models/vault_json.h"

namespace tarvek::backend {

namespace {

using namespace rows;

constexpr const char* out_of_memory_text = "Memória insuficiente para ler o pedido.";

// What the phone would reach: the address the probe finds, or the one a test gives.
std::string local_lan_ip(const LanAddress& address) { return address(); }

// The generators' forms that draw from the system's random source.
constexpr std::string (*build_password)(const core::PasswordOptions&) = core::build_password;
constexpr std::string (*build_passphrase)(const core::PassphraseOptions&) = core::build_passphrase;

// Each row: the name, the function, what it is given in its parameter order, the answer's encoder.
const CommandRow command_table[] = {
    command("vault_exists", vault_exists, with(state), bool_answer),
    command("unlock_vault", unlock_vault, with(state, secret_text("masterPassword")), json_answer),
    command("lock_vault", lock_vault, with(state), null_answer),
    command("save_vault", save_vault_and_json, with(state, vault_text("vault"), now), null_answer),
    command("create_vault", create_vault, with(state, secret_text("name"), secret_text("masterPassword"), now),
            vault_answer),
    command("generate_random_password", build_password,
            with(record("options", core::password_options_from_json_value)), text_answer),
    command("generate_passphrase", build_passphrase,
            with(record("options", core::passphrase_options_from_json_value)), text_answer),
    command("get_totp_token", core::totp_at_clock, with(text("secret"), now), totp_answer),
    command("import_kaspersky_file", import_kaspersky_file,
            with(state, secret_text("content"), secret_text("targetFolder"), now), import_answer),
    command("get_connect_session", create_connect_session, with(state, fixed_text("pair"), lan_address, now),
            &ConnectSession::to_json),
    command("create_connect_session", create_connect_session, with(state, text("mode"), lan_address, now),
            &ConnectSession::to_json),
    command("check_connect_approval", check_connect_approval, with(state, text("sessionId")), bool_answer),
    command("check_connect_status", check_connect_status, with(state, text("sessionId"), now), &ConnectStatus::to_json),
    command("has_paired_device", has_paired_device, with(state), device_answer),
    command("unpair_device", unpair_device, with(state), null_answer),
    command("get_password_hibp_hashes", core::hibp_hash_parts, with(text("password")), hibp_hashes_answer),
    command("parse_hibp_matches", core::find_hibp_count, with(text("responseBody"), text("suffix")), count_answer),
    command("open_external_url", open_external_url, with(text("url"), url_launcher), null_answer),
    command("get_local_lan_ip", local_lan_ip, with(lan_address), text_answer),
    task("check_app_update", check_app_update, with(runtime, updater, answer_later, program_path)),
    task("install_app_update", install_app_update,
         with(runtime, updater, text("downloadUrl"), answer_later, install_hooks)),
};

const auto command_list = [] {
    std::vector<CommandKeys> out;
    for (const auto& row : command_table) out.push_back({.name = row.name, .args = row.arg_keys});
    return out;
}();

const auto names = [] {
    std::vector<std::string_view> out;
    for (const auto& row : command_table) out.push_back(row.name);
    return out;
}();

const CommandRow* find_command(std::string_view name) {
    for (const auto& row : command_table)
        if (row.name == name) return &row;
    return nullptr;
}

void answer(Responder& responder, AppResult<core::SecretBuffer> result) {
    if (result)
        responder.answer(std::move(result).value());
    else
        responder.reject(std::move(result).error());
}

// Reads the row's arguments and calls its function, which answers through done. A function that
// throws (a bug, or memory exhausted) rejects the request; any lock it held is poisoned by then, so
// the next command that meets it ends the program.
void run_command(const CommandRow& row, CommandRequest& request, CommandServices& services, const CommandDone& done) {
    try {
        // An argument left unread must still be JSON, as if the whole request had been parsed.
        if (!request.args.check_unread(row.text_read_key)) {
            request.responder.reject(request.args.invalid_text());
            return;
        }
        const CommandArgs args(request.args, row.name);
        row.run({.args = args, .services = services, .done = done});
    } catch (const std::exception&) {
        log_error("o comando " + std::string(row.name) + " falhou com uma exceção");
        request.responder.reject("Erro interno ao executar o comando " + std::string(row.name) + ".");
    }
}

// A message handed over as text ({"cmd": …, "args": …}) is read here, on the worker. False when it
// is no request; it has been answered then.
bool read_message(CommandRequest& request) {
    std::string invalid_text = request.args.invalid_text();
    try {
        auto read = read_request_text(request.args.release_message(), invalid_text);
        if (!read) {
            request.responder.reject(std::move(invalid_text));
            return false;
        }
        request.name = std::move(read->name);
        request.args = std::move(read->args);
        return true;
    } catch (const std::bad_alloc&) {
        log_error("memória insuficiente para ler um pedido");
        request.responder.reject(out_of_memory_text);
        return false;
    }
}

}  // namespace

std::span<const std::string_view> command_names() { return names; }

std::span<const CommandKeys> command_keys() { return command_list; }

bool dispatch_command(CommandRequest request, CommandServices& services) {
    if (request.args.unread_message() && !read_message(request)) return false;
    const CommandRow* row = find_command(request.name);
    if (row == nullptr) {
        request.responder.reject(command_not_found_text(request.name));
        return false;
    }
    if (row->task) {
        // shared_ptr: the runtime's task must be copyable, the request is move-only.
        auto shared = std::make_shared<CommandRequest>(std::move(request));
        services.runtime.spawn([row, shared, &services] {
            run_command(*row, *shared, services,
                        [shared](AppResult<core::SecretBuffer> result) { answer(shared->responder, std::move(result)); });
        });
        return true;
    }
    run_command(*row, request, services,
                [&request](AppResult<core::SecretBuffer> result) { answer(request.responder, std::move(result)); });
    return true;
}

}  // namespace tarvek::backend
