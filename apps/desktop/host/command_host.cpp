#include "apps/desktop/host/command_host.h"

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/command_queue.h"
#include "apps/desktop/backend/data_folder_lock.h"
#include "apps/desktop/backend/dispatch.h"
#include "apps/desktop/backend/log.h"
#include "apps/desktop/request_text/line_reader.h"
#include "apps/desktop/request_text/request_limits.h"
#include "apps/desktop/server/local_server.h"
#include "core/json/json_writer.h"
#include "core/secret_buffer.h"

namespace tarvek::app {

namespace {

using backend::CommandAnswer;

constexpr const char* not_a_request_text = "A linha não é um objeto JSON de pedido.";
constexpr const char* no_command_text = "O pedido não tem \"cmd\" com o nome do comando.";
constexpr const char* bad_id_text = "O \"id\" do pedido deve ser texto, número ou null.";
constexpr const char* out_of_memory_text = "Memória insuficiente para ler o pedido.";

// Lines read whose answers have not left yet, at most: bounds the queue and the answers held back.
constexpr std::size_t max_pending_lines = 64;

// The host never starts programs: a test run must not open a browser. The address is accepted and
// dropped, so open_external_url answers as it would after a successful launch.
class NoLauncher final : public backend::UrlLauncher {
public:
    backend::AppResult<void> launch(const std::string&) override { return {}; }
};

std::string environment_or(const char* name, std::string fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::move(fallback);
}

// The host serves tests: its updater reaches only a loopback endpoint (nothing listens on port 9 by
// default) and trusts what the test names.
backend::UpdaterSettings host_updater_settings() {
    auto settings = backend::built_in_updater_settings();
    const std::string base = environment_or("TARVEK_UPDATE_BASE_URL", "");
    settings.base_url = backend::is_loopback_https_url(base) ? base : "https://127.0.0.1:9";
    settings.ca_file = environment_or("TARVEK_UPDATE_CA_FILE", "");
    settings.signing_key = environment_or("TARVEK_UPDATE_SIGNING_KEY", settings.signing_key);
    return settings;
}

// Answers leave in the order of their lines, whichever thread finishes them.
class OrderedWriter {
public:
    OrderedWriter(std::ostream& out, std::size_t capacity) : out_(out), capacity_(capacity) {}

    // Waits until fewer than `capacity` lines are pending, then numbers the next line.
    std::uint64_t enter() {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [this] { return next_line_ - next_out_ < capacity_; });
        slots_.emplace(next_line_, Slot{});
        return next_line_++;
    }

    void set_id(std::uint64_t line, std::string id) {
        std::lock_guard lock(mutex_);
        slots_.at(line).id = std::move(id);
    }

    // The answer may be a whole vault (unlock_vault): its line is built in a secret buffer, and the
    // answer's own buffer wipes itself once copied.
    void complete(std::uint64_t line, CommandAnswer answer) {
        std::lock_guard lock(mutex_);
        Slot& slot = slots_.at(line);
        std::string error;
        if (!answer.ok) core::append_json_string(error, answer.text.view());
        core::SecretBuffer text;
        text.reserve(slot.id.size() + answer.text.size() + error.size() + 16);
        text += "{\"id\":";
        text += slot.id;
        if (answer.ok) {
            text += ",\"ok\":";
            text += answer.text.view();
        } else {
            text += ",\"err\":";
            text += error;
        }
        text += "}\n";
        slot.answer = std::move(text);
        flush_ready();
    }

private:
    struct Slot {
        std::string id = "null";
        std::optional<core::SecretBuffer> answer;
    };

    // Called with the lock held.
    void flush_ready() {
        bool wrote = false;
        for (auto slot = slots_.find(next_out_); slot != slots_.end() && slot->second.answer; slot = slots_.find(next_out_)) {
            out_.write(slot->second.answer->data(), static_cast<std::streamsize>(slot->second.answer->size()));
            slots_.erase(slot);
            ++next_out_;
            wrote = true;
        }
        if (!wrote) return;
        out_ << std::flush;
        room_.notify_all();
    }

    std::ostream& out_;
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable room_;
    std::map<std::uint64_t, Slot> slots_;  // guarded by mutex_
    std::uint64_t next_line_ = 0;          // guarded by mutex_
    std::uint64_t next_out_ = 0;           // guarded by mutex_
};

std::string failure_text(backend::RequestTextError error) {
    return error == backend::RequestTextError::no_command ? no_command_text : not_a_request_text;
}

// Reads one line's request and queues it; a line that is no request is answered in its place.
void take_line(request_text::InputLine line, OrderedWriter& writer, backend::CommandQueue& queue) {
    const std::uint64_t number = writer.enter();
    const auto refuse = [&](std::string_view text) {
        writer.complete(number, {.ok = false, .text = core::SecretBuffer(text)});
    };
    if (line.kind == request_text::InputLine::Kind::too_long) return refuse(request_text::request_too_large_text());
    if (line.kind == request_text::InputLine::Kind::out_of_memory) return refuse(out_of_memory_text);
    try {
        auto read = backend::read_request_text(std::move(line.text), not_a_request_text);
        const auto id_kind = read ? read->id_kind : read.error().id_kind;
        if (id_kind == request_text::IdKind::other) return refuse(bad_id_text);
        if (!read) {
            if (id_kind != request_text::IdKind::absent) writer.set_id(number, std::move(read.error().id));
            return refuse(failure_text(read.error().error));
        }
        if (id_kind != request_text::IdKind::absent) writer.set_id(number, std::move(read->id));
        backend::Responder responder([&writer, number](CommandAnswer answer) { writer.complete(number, std::move(answer)); });
        queue.push({.name = std::move(read->name), .args = std::move(read->args), .responder = std::move(responder)});
    } catch (const std::bad_alloc&) {
        backend::log_error("memória insuficiente para ler um pedido");
        refuse(out_of_memory_text);
    }
}

}  // namespace

int run_command_host(const std::filesystem::path& data_dir, int in, std::ostream& out,
                     std::optional<std::uint16_t> server_port) {
    backend::Runtime runtime(2, 2);
    std::unique_ptr<LocalServer> server;
    if (server_port) {
        ServerOptions options;
        options.port = *server_port;
        server = LocalServer::bind(runtime.io_context(), options);
        if (!server) return 1;
    }
    const auto state = backend::make_app_state(data_dir, server ? server->port() : backend::default_server_port);
    // Before the vault is read or written (by the server or a command), for the host's whole life.
    const auto lock = backend::hold_data_folder(data_dir);
    if (!lock) return 1;
    // Standard output carries answer lines only: the server's start line goes to standard error.
    if (server) server->start(state, std::cerr);
    NoLauncher launcher;
    OrderedWriter writer(out, max_pending_lines);
    backend::CommandServices services{
        .state = *state, .runtime = runtime, .url_launcher = launcher, .updater = host_updater_settings()};
    {
        backend::CommandQueue queue(
            [&services](backend::CommandRequest request) { backend::dispatch_command(std::move(request), services); });
        request_text::read_lines(in, request_text::max_request_bytes,
                            [&](request_text::InputLine line) { take_line(std::move(line), writer, queue); });
        queue.close();
    }
    if (server) server->stop();
    runtime.finish();
    return 0;
}

}  // namespace tarvek::app
