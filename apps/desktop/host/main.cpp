// tarvek-command-host DATA_DIR [--server-port PORT]: serves the backend's commands as JSON lines (see
// command_host.h), and with --server-port also the local HTTP server over the same state.

#include <charconv>
#include <csignal>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string_view>

#include <unistd.h>

#include "apps/desktop/backend/core_dump_guard.h"
#include "apps/desktop/backend/fatal.h"
#include "apps/desktop/host/command_host.h"

namespace {

std::optional<std::uint16_t> parse_port(std::string_view text) {
    std::uint16_t port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return port;
}

}  // namespace

int main(int argc, char** argv) {
    if (auto guarded = tarvek::backend::forbid_core_dumps(); !guarded)
        tarvek::backend::fatal_error(guarded.error());
    std::optional<std::uint16_t> server_port;
    if (argc == 4 && std::string_view(argv[2]) == "--server-port") server_port = parse_port(argv[3]);
    if (argc != 2 && !server_port) {
        std::cerr << "uso: tarvek-command-host PASTA_DE_DADOS [--server-port PORTA]\n";
        return 2;
    }
    // A reader that goes away must not kill the host in the middle of a vault write.
    std::signal(SIGPIPE, SIG_IGN);
    std::ios::sync_with_stdio(false);
    return tarvek::app::run_command_host(argv[1], STDIN_FILENO, std::cout, server_port);
}
