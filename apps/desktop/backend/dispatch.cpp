#include "apps/desktop/backend/dispatch.h"

#include <array>
#include <exception>
#include <new>

#include "apps/desktop/backend/command_args.h"
#include "apps/desktop/backend/commands/connect_commands.h"
#include "apps/desktop/backend/commands/import_command.h"
#include "apps/desktop/backend/commands/tool_commands.h"
#include "apps/desktop/backend/lan_ip.h"
#include "apps/desktop/backend/log.h"
#include "apps/desktop/backend/commands/update_commands.h"
#include "apps/desktop/backend/commands/vault_commands.h"
#include "core/crypto/generator/option_readers.h"
#include "core/json/json_writer.h"
#include "core/models/vault_json.h"
#include "core/models/vault_wipe.h"

namespace tarvek::backend {

namespace {

using nlohmann::json;

enum class Runs { at_once, task };

constexpr const char* out_of_memory_text = "Memória insuficiente para ler o pedido.";

using Body = CommandResult (*)(const CommandArgs& args, CommandServices& services);
// A task's body answers through done once its work on the runtime ends; an argument error at once.
using TaskBody = void (*)(const CommandArgs& args, CommandServices& services, CommandDone done);

struct CommandSpec {
    std::string_view name;
    Runs runs;
    Body body;
    TaskBody task = nullptr;
    std::string_view text_read_key = {};  // the argument the body reads straight from the request's text
};

std::string json_string(std::string_view text) {
    std::string out;
    core::append_json_string(out, text);
    return out;
}

std::string json_unsigned(std::uint64_t value) {
    std::string out;
    core::append_json_unsigned(out, value);
    return out;
}

// Object or array form, as the page may send either.
template <class Options>
core::Result<Options, core::JsonError> read_options(const json& value,
                                                    core::Result<Options, core::JsonError> (*from_object)(const json&),
                                                    core::Result<Options, core::JsonError> (*from_array)(const json&)) {
    return value.is_array() ? from_array(value) : from_object(value);
}

CommandResult run_vault_exists(const CommandArgs&, CommandServices& services) {
    return std::string(vault_exists(services.state) ? "true" : "false");
}

CommandResult run_lock_vault(const CommandArgs&, CommandServices& services) {
    lock_vault(services.state);
    return std::string("null");
}

CommandResult run_unlock_vault(const CommandArgs& args, CommandServices& services) {
    auto password = args.secret_text("masterPassword");
    if (!password) return core::make_unexpected(std::move(password).error());
    return unlock_vault(services.state, password->view());
}

CommandResult run_save_vault(const CommandArgs& args, CommandServices& services) {
    auto vault = args.text_record("vault", core::parse_vault_json, core::vault_from_json_value);
    if (!vault) return core::make_unexpected(std::move(vault).error());
    auto saved = save_vault(services.state, std::move(*vault), services.clock());
    if (!saved) return core::make_unexpected(std::move(saved).error());
    return std::string("null");
}

CommandResult run_create_vault(const CommandArgs& args, CommandServices& services) {
    // Both read straight from the text: parsing the arguments whole would copy the password.
    auto name = args.secret_text("name");
    if (!name) return core::make_unexpected(std::move(name).error());
    auto password = args.secret_text("masterPassword");
    if (!password) return core::make_unexpected(std::move(password).error());
    auto vault = create_vault(services.state, std::string(name->view()), password->view(), services.clock());
    if (!vault) return core::make_unexpected(std::move(vault).error());
    const core::WipeVaultOnExit wipe_answered(*vault);
    return core::vault_to_json(*vault);
}

// Appended, not "[" + text: GCC 12 at -O3 misreads that as an overlapping copy.
std::string two_item_array(const std::string& first, const std::string& second) {
    std::string array = "[";
    array += first;
    array += ',';
    array += second;
    array += ']';
    return array;
}

CommandResult run_import_kaspersky_file(const CommandArgs& args, CommandServices& services) {
    auto content = args.text("content");
    if (!content) return core::make_unexpected(std::move(content).error());
    auto folder = args.text("targetFolder");
    if (!folder) return core::make_unexpected(std::move(folder).error());
    auto imported = import_kaspersky_file(services.state, *content, *folder, services.clock());
    if (!imported) return core::make_unexpected(std::move(imported).error());
    return two_item_array(json_unsigned(imported->added), core::vault_to_json(imported->vault));
}

CommandResult run_open_external_url(const CommandArgs& args, CommandServices& services) {
    auto url = args.text("url");
    if (!url) return core::make_unexpected(std::move(url).error());
    auto opened = open_external_url(*url, services.url_launcher);
    if (!opened) return core::make_unexpected(std::move(opened).error());
    return std::string("null");
}

std::string lan_address(CommandServices& services) {
    return services.lan_ip ? services.lan_ip() : get_local_lan_ip();
}

CommandResult run_get_local_lan_ip(const CommandArgs&, CommandServices& services) {
    return json_string(lan_address(services));
}

CommandResult run_generate_random_password(const CommandArgs& args, CommandServices&) {
    auto options = args.record("options", [](const json& value) {
        return read_options(value, core::password_options_from_json_object, core::password_options_from_json_array);
    });
    if (!options) return core::make_unexpected(std::move(options).error());
    return json_string(generate_random_password(*options));
}

CommandResult run_generate_passphrase(const CommandArgs& args, CommandServices&) {
    auto options = args.record("options", [](const json& value) {
        return read_options(value, core::passphrase_options_from_json_object, core::passphrase_options_from_json_array);
    });
    if (!options) return core::make_unexpected(std::move(options).error());
    return json_string(generate_passphrase(*options));
}

CommandResult run_get_totp_token(const CommandArgs& args, CommandServices& services) {
    auto secret = args.text("secret");
    if (!secret) return core::make_unexpected(std::move(secret).error());
    auto token = get_totp_token(*secret, services.clock());
    if (!token) return core::make_unexpected(std::move(token).error());
    return two_item_array(json_string(token->code), json_unsigned(token->seconds_left));
}

CommandResult run_get_password_hibp_hashes(const CommandArgs& args, CommandServices&) {
    auto password = args.text("password");
    if (!password) return core::make_unexpected(std::move(password).error());
    const auto parts = get_password_hibp_hashes(*password);
    return two_item_array(json_string(parts.prefix), json_string(parts.suffix));
}

CommandResult run_parse_hibp_matches(const CommandArgs& args, CommandServices&) {
    auto body = args.text("responseBody");
    if (!body) return core::make_unexpected(std::move(body).error());
    auto suffix = args.text("suffix");
    if (!suffix) return core::make_unexpected(std::move(suffix).error());
    const auto count = parse_hibp_matches(*body, *suffix);
    return count ? json_unsigned(*count) : std::string("null");
}

CommandResult run_create_connect_session(const CommandArgs& args, CommandServices& services) {
    auto mode = args.text("mode");
    if (!mode) return core::make_unexpected(std::move(mode).error());
    return create_connect_session(services.state, *mode, [&services] { return lan_address(services); },
                                  services.clock())
        .to_json();
}

CommandResult run_get_connect_session(const CommandArgs&, CommandServices& services) {
    return create_connect_session(services.state, "pair", [&services] { return lan_address(services); },
                                  services.clock())
        .to_json();
}

CommandResult run_check_connect_status(const CommandArgs& args, CommandServices& services) {
    auto id = args.text("sessionId");
    if (!id) return core::make_unexpected(std::move(id).error());
    return check_connect_status(services.state, *id, services.clock()).to_json();
}

CommandResult run_check_connect_approval(const CommandArgs& args, CommandServices& services) {
    auto id = args.text("sessionId");
    if (!id) return core::make_unexpected(std::move(id).error());
    return std::string(check_connect_approval(services.state, *id) ? "true" : "false");
}

CommandResult run_has_paired_device(const CommandArgs&, CommandServices& services) {
    const auto device = has_paired_device(services.state);
    return device ? device->to_json() : std::string("null");
}

CommandResult run_unpair_device(const CommandArgs&, CommandServices& services) {
    auto unpaired = unpair_device(services.state);
    if (!unpaired) return core::make_unexpected(std::move(unpaired).error());
    return std::string("null");
}

void run_check_app_update(const CommandArgs&, CommandServices& services, CommandDone done) {
    check_app_update(services.runtime, services.updater, std::move(done));
}

void run_install_app_update(const CommandArgs& args, CommandServices& services, CommandDone done) {
    auto url = args.text("downloadUrl");
    if (!url) return done(core::make_unexpected(std::move(url).error()));
    install_app_update(services.runtime, services.updater, *url, std::move(done));
}

constexpr auto command_table = std::to_array<CommandSpec>({
    {"vault_exists", Runs::at_once, run_vault_exists},
    {"unlock_vault", Runs::at_once, run_unlock_vault},
    {"lock_vault", Runs::at_once, run_lock_vault},
    {"save_vault", Runs::at_once, run_save_vault, nullptr, "vault"},
    {"create_vault", Runs::at_once, run_create_vault},
    {"generate_random_password", Runs::at_once, run_generate_random_password},
    {"generate_passphrase", Runs::at_once, run_generate_passphrase},
    {"get_totp_token", Runs::at_once, run_get_totp_token},
    {"import_kaspersky_file", Runs::at_once, run_import_kaspersky_file},
    {"get_connect_session", Runs::at_once, run_get_connect_session},
    {"create_connect_session", Runs::at_once, run_create_connect_session},
    {"check_connect_approval", Runs::at_once, run_check_connect_approval},
    {"check_connect_status", Runs::at_once, run_check_connect_status},
    {"has_paired_device", Runs::at_once, run_has_paired_device},
    {"unpair_device", Runs::at_once, run_unpair_device},
    {"get_password_hibp_hashes", Runs::at_once, run_get_password_hibp_hashes},
    {"parse_hibp_matches", Runs::at_once, run_parse_hibp_matches},
    {"open_external_url", Runs::at_once, run_open_external_url},
    {"get_local_lan_ip", Runs::at_once, run_get_local_lan_ip},
    {"check_app_update", Runs::task, nullptr, run_check_app_update},
    {"install_app_update", Runs::task, nullptr, run_install_app_update},
});

constexpr auto names = [] {
    std::array<std::string_view, command_table.size()> out{};
    for (std::size_t i = 0; i < command_table.size(); ++i) out[i] = command_table[i].name;
    return out;
}();

const CommandSpec* find_command(std::string_view name) {
    for (const auto& spec : command_table)
        if (spec.name == name) return &spec;
    return nullptr;
}

void answer(Responder& responder, CommandResult result) {
    if (result)
        responder.answer(std::move(result).value());
    else
        responder.reject(std::move(result).error());
}

// Starts a task's body, which answers when its work ends (the request lives until then).
void start_task(const CommandSpec& spec, std::shared_ptr<CommandRequest> request, CommandServices& services) {
    try {
        if (!request->args.check_unread(spec.text_read_key)) {
            request->responder.reject(request->args.invalid_text());
            return;
        }
        const CommandArgs args(request->args, spec.name);
        spec.task(args, services, [request](CommandResult result) { answer(request->responder, std::move(result)); });
    } catch (const std::exception&) {
        log_error("o comando " + std::string(spec.name) + " falhou com uma exceção");
        request->responder.reject("Erro interno ao executar o comando " + std::string(spec.name) + ".");
    }
}

// Runs the body and answers. A body that throws (a bug, or memory exhausted) rejects the request;
// any lock it held is poisoned by then, so the next command that meets it ends the program.
void run_and_answer(const CommandSpec& spec, CommandRequest& request, CommandServices& services) {
    try {
        // An argument left unread must still be JSON, as if the whole request had been parsed.
        if (!request.args.check_unread(spec.text_read_key)) {
            request.responder.reject(request.args.invalid_text());
            return;
        }
        const CommandArgs args(request.args, spec.name);
        answer(request.responder, spec.body(args, services));
    } catch (const std::exception&) {
        log_error("o comando " + std::string(spec.name) + " falhou com uma exceção");
        request.responder.reject("Erro interno ao executar o comando " + std::string(spec.name) + ".");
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

bool dispatch_command(CommandRequest request, CommandServices& services) {
    if (request.args.unread_message() && !read_message(request)) return false;
    const CommandSpec* spec = find_command(request.name);
    if (spec == nullptr) {
        request.responder.reject(command_not_found_text(request.name));
        return false;
    }
    if (spec->runs == Runs::task) {
        // shared_ptr: the runtime's task must be copyable, the request is move-only.
        auto shared = std::make_shared<CommandRequest>(std::move(request));
        services.runtime.spawn([spec, shared, &services] { start_task(*spec, shared, services); });
        return true;
    }
    run_and_answer(*spec, request, services);
    return true;
}

}  // namespace tarvek::backend
