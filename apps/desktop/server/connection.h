#pragma once
// One accepted connection of the local server: reads one request (head, then Content-Length bytes,
// at most max_request_bytes, within a deadline; a head or body past that is refused, never cut) into
// one buffer of that size, writes its one answer, shuts its sending side and drains briefly so the
// peer gets the answer rather than a reset, then closes. Everything it does stays inside it: a failure
// closes this connection only.

#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "apps/desktop/backend/app_state.h"
#include "apps/desktop/backend/commands/connect_commands.h"

namespace tarvek::app {

class Connection;

struct ServerLimits {
    // Open connections at most, whatever each is doing. A new one past this drops the oldest still
    // reading its request (head or body), else the oldest that only drains after its answer; failing
    // both it is closed.
    std::size_t max_connections = 256;
    // From accept to the end of the request, and again for writing the answer.
    std::chrono::milliseconds read_deadline{10'000};
    // How long the answer's peer may keep sending after the answer before the close.
    std::chrono::milliseconds drain_time{1'000};
    // The wait after a failed accept (EMFILE would otherwise spin); connections already open go on.
    std::chrono::milliseconds accept_pause{100};
};

// The open connections, oldest first, so the cap can drop the oldest one that matters least.
class ConnectionRegistry {
public:
    enum class Phase { reading_request, answering, draining };
    struct Entry {
        std::weak_ptr<Connection> connection;
        Phase phase = Phase::reading_request;
        bool dropped = false;
    };
    using Handle = std::list<Entry>::iterator;
    struct Admission {
        bool admitted = false;
        Handle handle{};
        std::shared_ptr<Connection> dropped;  // the connection to close to make room, if one had to go
    };

    explicit ConnectionRegistry(std::size_t max_connections) : max_connections_(max_connections) {}

    // Registers the connection unless the cap is reached and no open connection may make room for it.
    Admission add(const std::shared_ptr<Connection>& connection);
    void set_phase(Handle handle, Phase phase);
    void remove(Handle handle);
    // Every connection still open, for a stop.
    std::vector<std::shared_ptr<Connection>> open_connections();

private:
    std::shared_ptr<Connection> drop_oldest(Phase phase);

    std::mutex mutex_;
    std::size_t max_connections_;
    std::size_t dropped_ = 0;  // entries marked dropped and not yet removed
    std::list<Entry> entries_;
};

// What the connections of one server share.
struct ServerShared {
    ServerShared(std::shared_ptr<backend::AppState> shared_state, backend::LanAddress lan, std::string_view page_template,
                 ServerLimits server_limits, std::vector<std::string> allowed_extension_origins = {})
        : state(std::move(shared_state)), lan_address(std::move(lan)), phone_page_template(page_template),
          extension_origins(std::move(allowed_extension_origins)), limits(server_limits),
          registry(server_limits.max_connections) {}

    std::shared_ptr<backend::AppState> state;
    backend::LanAddress lan_address;
    std::string_view phone_page_template;
    std::vector<std::string> extension_origins;  // the browser extensions that may read the local-only routes
    ServerLimits limits;
    ConnectionRegistry registry;
};

// Closes every open connection of the server (each on its own executor); pending answers are lost.
void close_all_connections(ServerShared& shared);

// Serves one accepted socket, whose executor must be a strand (or a context run by one thread). Who the
// peer is (its address and, for a loopback one, its socket's owner) is settled here, at accept, before
// anything is read. The peer's endpoint is a parameter so a test can play a LAN phone, or a peer the
// kernel does not know, over a loopback socket. Returns at once; the connection lives on the socket's
// executor.
void start_connection(boost::asio::ip::tcp::socket socket, const boost::asio::ip::tcp::endpoint& peer,
                      std::shared_ptr<ServerShared> shared);

}  // namespace tarvek::app
