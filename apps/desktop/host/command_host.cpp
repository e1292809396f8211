#include "apps/desktop/host/command_host.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "apps/desktop/backend/command_queue.h"
#include "apps/desktop/backend/dispatch.h"
#include "apps/desktop/server/local_server.h"

namespace tarvek::app {

namespace {

using nlohmann::json;

// The host never starts programs: a test run must not open a browser. The address is accepted and
// dropped, so open_external_url answers as it would after a successful launch.
class NoLauncher final : public backend::UrlLauncher {
public:
    core::Result<void, std::string> launch(const std::string&) override { return {}; }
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

std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// Answer lines come from the queue's worker and from runtime threads; one line at a time.
class LineWriter {
public:
    explicit LineWriter(std::ostream& out) : out_(out) {}

    void write(const std::string& id_json, const backend::CommandAnswer& answer) {
        std::string line = "{\"id\":" + id_json;
        line += answer.ok ? ",\"ok\":" + answer.text : ",\"err\":" + dump(answer.text);
        line += "}\n";
        std::lock_guard lock(mutex_);
        out_ << line << std::flush;
    }

private:
    std::mutex mutex_;
    std::ostream& out_;
};

struct ParsedLine {
    json id;
    std::string error;  // empty when the line is a request
    std::string cmd;
    json args = json::object();
};

ParsedLine parse_line(const std::string& text) {
    ParsedLine parsed;
    json value = json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        parsed.error = "A linha não é um objeto JSON de pedido.";
        return parsed;
    }
    if (const auto id = value.find("id"); id != value.end()) parsed.id = *id;
    const auto cmd = value.find("cmd");
    if (cmd == value.end() || !cmd->is_string()) {
        parsed.error = "O pedido não tem \"cmd\" com o nome do comando.";
        return parsed;
    }
    parsed.cmd = cmd->get<std::string>();
    if (const auto args = value.find("args"); args != value.end()) parsed.args = std::move(*args);
    return parsed;
}

}  // namespace

int run_command_host(const std::filesystem::path& data_dir, std::istream& in, std::ostream& out,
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
    // Standard output carries answer lines only: the server's start line goes to standard error.
    if (server) server->start(state, std::cerr);
    NoLauncher launcher;
    LineWriter writer(out);
    backend::CommandServices services{
        .state = *state, .runtime = runtime, .url_launcher = launcher, .updater = host_updater_settings()};
    {
        backend::CommandQueue queue([&services](backend::CommandRequest request) { backend::dispatch_command(std::move(request), services); });
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            ParsedLine parsed = parse_line(line);
            const std::string id_json = dump(parsed.id);
            if (!parsed.error.empty()) {
                writer.write(id_json, {.ok = false, .text = parsed.error});
                continue;
            }
            backend::Responder responder([&writer, id_json](backend::CommandAnswer answer) { writer.write(id_json, answer); });
            queue.push({.name = std::move(parsed.cmd), .args = std::move(parsed.args), .responder = std::move(responder)});
        }
        queue.close();
    }
    if (server) server->stop();
    runtime.finish();
    return 0;
}

}  // namespace tarvek::app
