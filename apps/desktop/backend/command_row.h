#pragma once
// One row of the command table: the command's name, the function it calls, what that function is
// given, in its parameter order (request arguments, each by its reader, and the services it needs),
// and the encoder of its answer. Everything is read before the call; the first argument that fails
// answers the request with its error and the function does not run.
//
//   command("open_external_url", open_external_url, with(text("url"), url_launcher), null_answer)
//
// An error the function returns is its own text, or a vault library error's display text.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/command_args.h"
#include "apps/desktop/backend/command_request.h"
#include "apps/desktop/backend/commands/connect_commands.h"
#include "apps/desktop/backend/commands/update_commands.h"
#include "apps/desktop/backend/dispatch.h"
#include "apps/desktop/backend/lan_ip.h"
#include "apps/desktop/backend/updater/program_file.h"
#include "apps/desktop/backend/updater/update_install.h"
#include "apps/desktop/backend/vault_text_reading.h"
#include "core/core_error.h"
#include "core/models/vault.h"
#include "core/secret_buffer.h"

namespace tarvek::backend::rows {

// What a row works with while one request runs; done answers the request.
struct CommandCall {
    const CommandArgs& args;
    CommandServices& services;
    const CommandDone& done;
};

struct CommandRow {
    std::string_view name;
    bool task = false;                       // runs on the runtime and answers through done when it ends
    std::vector<std::string_view> arg_keys;  // the request's argument keys, in reading order
    std::string_view text_read_key;          // the argument read straight from the request's text
    std::function<void(const CommandCall&)> run;
};

// ---- request arguments: each names its key ----

struct ArgumentKey {
    std::string_view key;
    static constexpr bool reads_text = false;
};

struct TextArg : ArgumentKey {
    AppResult<std::string> read(const CommandCall& call) const { return call.args.text(key); }
};
constexpr TextArg text(std::string_view key) { return {{key}}; }

// Read straight from the request's text into a secret buffer: the function gets a view, no copy.
struct SecretTextArg : ArgumentKey {
    AppResult<core::SecretBuffer> read(const CommandCall& call) const { return call.args.secret_text(key); }
};
constexpr SecretTextArg secret_text(std::string_view key) { return {{key}}; }

// A record read from the parsed value by one of the model's readers.
template <class Reader>
struct RecordArg : ArgumentKey {
    Reader reader;
    auto read(const CommandCall& call) const { return call.args.record(key, reader); }
};
template <class Reader>
constexpr RecordArg<Reader> record(std::string_view key, Reader reader) {
    return {{key}, reader};
}

// save_vault's vault: read straight from its text, so it is parsed once (see CommandArgs::text_record), on
// a crew of its own, with the JSON its file will hold.
struct VaultTextArg : ArgumentKey {
    static constexpr bool reads_text = true;
    auto read(const CommandCall& call) const {
        return call.args.text_record(
            key, [](std::string_view text) { return read_vault_text(text); }, read_vault_value);
    }
};
constexpr VaultTextArg vault_text(std::string_view key) { return {{key}}; }

// ---- what the services give: no key ----

struct ServiceInput {
    static constexpr std::string_view key{};
    static constexpr bool reads_text = false;
};

struct StateInput : ServiceInput {
    AppState& read(const CommandCall& call) const { return call.services.state; }
};
inline constexpr StateInput state{};

// The clock, read once per command.
struct NowInput : ServiceInput {
    std::chrono::system_clock::time_point read(const CommandCall& call) const { return call.services.clock(); }
};
inline constexpr NowInput now{};

struct UrlLauncherInput : ServiceInput {
    UrlLauncher& read(const CommandCall& call) const { return call.services.url_launcher; }
};
inline constexpr UrlLauncherInput url_launcher{};

struct LanAddressInput : ServiceInput {
    LanAddress read(const CommandCall& call) const {
        return [&services = call.services] { return services.lan_ip ? services.lan_ip() : get_local_lan_ip(); };
    }
};
inline constexpr LanAddressInput lan_address{};

struct RuntimeInput : ServiceInput {
    Runtime& read(const CommandCall& call) const { return call.services.runtime; }
};
inline constexpr RuntimeInput runtime{};

struct UpdaterInput : ServiceInput {
    const UpdaterSettings& read(const CommandCall& call) const { return call.services.updater; }
};
inline constexpr UpdaterInput updater{};

struct ProgramPathInput : ServiceInput {
    ProgramPath read(const CommandCall&) const { return running_program_path; }
};
inline constexpr ProgramPathInput program_path{};

struct InstallHooksInput : ServiceInput {
    InstallHooks read(const CommandCall&) const { return process_install_hooks(); }
};
inline constexpr InstallHooksInput install_hooks{};

// A task's way to answer once its work ends.
struct AnswerLaterInput : ServiceInput {
    CommandDone read(const CommandCall& call) const { return call.done; }
};
inline constexpr AnswerLaterInput answer_later{};

// A fixed text where a command's function takes one its request does not carry.
struct FixedText : ServiceInput {
    std::string_view value;
    std::string read(const CommandCall&) const { return std::string(value); }
};
constexpr FixedText fixed_text(std::string_view value) { return {{}, value}; }

// ---- reading, calling, answering ----

template <class T>
inline constexpr bool is_result = false;
template <class T, class E>
inline constexpr bool is_result<core::Result<T, E>> = true;

inline std::string error_text(std::string&& text) { return std::move(text); }
inline std::string error_text(const core::CoreError& error) { return core::core_error_text(error); }

// A secret argument reaches its function as a view of the buffer.
inline std::string_view pass(core::SecretBuffer&& secret) { return secret.view(); }
template <class T>
T&& pass(T&& value) {
    return std::forward<T>(value);
}

// Reads the argument at I, then the rest; calls finish with all of them. Each value lives in its
// reading's frame until finish has returned.
template <std::size_t I = 0, class Readers, class Finish, class... Got>
void read_arguments(const CommandCall& call, const Readers& readers, const Finish& finish, Got&&... got) {
    if constexpr (I == std::tuple_size_v<Readers>) {
        finish(pass(std::forward<Got>(got))...);
    } else {
        decltype(auto) read = std::get<I>(readers).read(call);
        if constexpr (is_result<std::remove_cvref_t<decltype(read)>>) {
            if (!read) return call.done(core::make_unexpected(std::move(read).error()));
            read_arguments<I + 1>(call, readers, finish, std::forward<Got>(got)..., std::move(*read));
        } else {
            read_arguments<I + 1>(call, readers, finish, std::forward<Got>(got)...,
                                  std::forward<decltype(read)>(read));
        }
    }
}

// An encoder's text as the answer's buffer: a small answer (a generated password, a code) is copied
// and its string wiped; an answer that carries the vault is a secret buffer already.
inline core::SecretBuffer answer_text(core::SecretBuffer&& text) { return std::move(text); }
inline core::SecretBuffer answer_text(std::string&& text) {
    core::SecretBuffer out(text);
    core::wipe_secret(text.data(), text.size());
    return out;
}

// The function's outcome as the answer: its value through encode, or its error's text.
template <class Encode, class Fn, class... Values>
AppResult<core::SecretBuffer> call_and_encode(const Encode& encode, const Fn& fn, Values&&... values) {
    using Out = std::invoke_result_t<const Fn&, Values...>;
    if constexpr (std::is_void_v<Out>) {
        std::invoke(fn, std::forward<Values>(values)...);
        return answer_text(std::invoke(encode));
    } else {
        Out out = std::invoke(fn, std::forward<Values>(values)...);
        if constexpr (is_result<Out>) {
            if (!out) return core::make_unexpected(error_text(std::move(out).error()));
            if constexpr (std::is_void_v<decltype(out.value())>)
                return answer_text(std::invoke(encode));
            else
                return answer_text(std::invoke(encode, *out));
        } else {
            return answer_text(std::invoke(encode, out));
        }
    }
}

template <class... Readers>
constexpr std::tuple<Readers...> with(Readers... readers) {
    return {readers...};
}

template <class... Readers>
std::vector<std::string_view> arg_keys_of(const std::tuple<Readers...>& readers) {
    std::vector<std::string_view> keys;
    std::apply([&keys](const auto&... reader) { (..., (reader.key.empty() ? void() : keys.push_back(reader.key))); },
               readers);
    return keys;
}

template <class... Readers>
std::string_view text_read_key_of(const std::tuple<Readers...>& readers) {
    std::string_view key;
    std::apply([&key](const auto&... reader) { (..., (reader.reads_text ? void(key = reader.key) : void())); }, readers);
    return key;
}

// A command that answers before dispatch returns.
template <class Fn, class... Readers, class Encode>
CommandRow command(std::string_view name, Fn fn, std::tuple<Readers...> readers, Encode encode) {
    return {name, false, arg_keys_of(readers), text_read_key_of(readers), [fn, readers, encode](const CommandCall& call) {
                read_arguments(call, readers, [&](auto&&... values) {
                    call.done(call_and_encode(encode, fn, std::forward<decltype(values)>(values)...));
                });
            }};
}

// A command run as a task on the runtime; its function answers through answer_later.
template <class Fn, class... Readers>
CommandRow task(std::string_view name, Fn fn, std::tuple<Readers...> readers) {
    return {name, true, arg_keys_of(readers), text_read_key_of(readers), [fn, readers](const CommandCall& call) {
                read_arguments(call, readers,
                               [&](auto&&... values) { std::invoke(fn, std::forward<decltype(values)>(values)...); });
            }};
}

}  // namespace tarvek::backend::rows
