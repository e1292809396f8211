#pragma once
// The local server's listener: binds its address, writes the start line, accepts connections on the
// runtime's threads and hands each to its own Connection.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "apps/desktop/backend/app_state.h"
#include "apps/desktop/backend/commands/connect_commands.h"
#include "apps/desktop/server/built_in_extension_origins.h"
#include "apps/desktop/server/connection.h"

namespace tarvek::app {

struct ServerOptions {
    std::string address = "0.0.0.0";  // every IPv4 interface; tests bind 127.0.0.1
    std::uint16_t port = backend::default_server_port;  // 0: any free port
    ServerLimits limits;
    std::vector<std::string> extension_origins = built_in_extension_origins();
};

class LocalServer {
public:
    // Binds the listener. On failure writes "Falha ao iniciar Tarvek Local Server na porta {}: {}" with
    // the port and the system's description to standard error and returns nothing.
    static std::unique_ptr<LocalServer> bind(boost::asio::io_context& io, const ServerOptions& options);

    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;
    ~LocalServer();  // stop()

    // The port actually bound (the free port chosen for 0).
    std::uint16_t port() const;

    // Writes "Tarvek Connect & Extension Server iniciado em {address}:{port}" as one line to `notices`,
    // then accepts for as long as the server lives. A failed accept is dropped without a message and
    // the next one follows after a short pause.
    void start(std::shared_ptr<backend::AppState> state, std::ostream& notices,
               backend::LanAddress lan_address = default_lan_address());

    // Stops accepting and closes every open connection. Handlers still queued finish on the runtime.
    void stop();

    static backend::LanAddress default_lan_address();

    struct Listener;

private:
    explicit LocalServer(std::shared_ptr<Listener> listener);
    std::shared_ptr<Listener> listener_;
};

}  // namespace tarvek::app
