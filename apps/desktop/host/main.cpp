// tarvek-command-host DATA_DIR [--server-port PORT]: serves the backend's commands as JSON lines (see
// command_host.h), and with --server-port also the local HTTP server over the same state.

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <iostream>
#include <optional>
#include <streambuf>
#include <string_view>

#include <unistd.h>

#include "apps/desktop/backend/core_dump_guard.h"
#include "apps/desktop/backend/descriptor_limit.h"
#include "apps/desktop/backend/log.h"
#include "apps/desktop/backend/fatal.h"
#include "apps/desktop/host/command_host.h"

namespace {

std::optional<std::uint16_t> parse_port(std::string_view text) {
    std::uint16_t port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return port;
}

// Standard output with no buffer of its own: an answer line may hold the vault, and a stream's buffer
// would keep its last bytes after they left.
class UnbufferedOutput final : public std::streambuf {
public:
    explicit UnbufferedOutput(int fd) : fd_(fd) {}

protected:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        std::streamsize written = 0;
        while (written < count) {
            const ssize_t got = ::write(fd_, bytes + written, static_cast<std::size_t>(count - written));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            written += got;
        }
        return written;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }

private:
    int fd_;
};

}  // namespace

int main(int argc, char** argv) {
    if (auto guarded = tarvek::backend::forbid_core_dumps(); !guarded)
        tarvek::backend::fatal_error(guarded.error());
    constexpr const char* usage = "uso: tarvek-command-host PASTA_DE_DADOS [--server-port PORTA]\n";
    // Asked for help: the usage, and no folder made or touched.
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::cout << usage;
        return 0;
    }
    std::optional<std::uint16_t> server_port;
    if (argc == 4 && std::string_view(argv[2]) == "--server-port") server_port = parse_port(argv[3]);
    // A folder name that starts with "-" is an option this host does not know.
    if ((argc != 2 && !server_port) || std::string_view(argv[1]).starts_with("-")) {
        std::cerr << usage;
        return 2;
    }
    // A reader that goes away, or a write past the file size limit, must not kill the host in the middle
    // of a vault write: the write fails and the command says so.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    // Its server counts on the same descriptors as the program's.
    if (auto raised = tarvek::backend::raise_descriptor_limit(); !raised) tarvek::backend::log_error(raised.error());
    UnbufferedOutput output(STDOUT_FILENO);
    std::ostream out(&output);
    return tarvek::app::run_command_host(argv[1], STDIN_FILENO, out, server_port);
}
