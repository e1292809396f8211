/*
 * Binds a TCP listener, accepts connections by hand and gives each one to start_connection with a
 * strand of its own. bind sets the socket up synchronously and returns null on failure; start
 * builds the shared state and posts the first accept, and from there on_ready arms the next wait
 * until stop sets `stopped`. Once start has run, the acceptor, the timer, `shared` and `stopped`
 * are used on the listener's strand, which takes the place of a lock. Queued handlers hold a
 * shared_ptr to the Listener, so it can outlive the LocalServer.
 */
#include "apps/desktop/server/local_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include "apps/desktop/backend/lan_ip.h"
#include "apps/desktop/backend/log.h"
#include "apps/desktop/server/embedded_phone_page.h"
#include "core/core_error.h"

namespace tarvek::app {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

// Asio opens its sockets without close-on-exec; the flag must be there from the socket's first moment,
// before another thread can start a process.
void open_close_on_exec(tcp::acceptor& acceptor, const tcp& protocol, error_code& error) {
    const int fd = ::socket(protocol.family(), SOCK_STREAM | SOCK_CLOEXEC, protocol.protocol());
    if (fd < 0) {
        error = error_code(errno, boost::system::system_category());
        return;
    }
    // On success the acceptor owns fd and closes it; on failure it is still ours to close.
    acceptor.assign(protocol, fd, error);
    if (error) ::close(fd);
}

}  // namespace

struct LocalServer::Listener : std::enable_shared_from_this<LocalServer::Listener> {
    // The acceptor and the timer take the strand as their executor, so their handlers run on it
    // one at a time.
    Listener(asio::io_context& io_context, const ServerOptions& options)
        : io(io_context), strand(asio::make_strand(io_context)), acceptor(strand), pause(strand), limits(options.limits),
          extension_origins(options.extension_origins) {}

    // Accepted by hand with accept4: Asio's accept gives no close-on-exec flag, and a process started
    // in the meantime (the web view's helpers) would keep the connection open after we close it.
    void accept() {
        // Waits for readability only; on_ready makes the accept call. The captured pointer keeps
        // the Listener alive while the wait is pending.
        acceptor.async_wait(tcp::acceptor::wait_read, [self = shared_from_this()](error_code error) { self->on_ready(error); });
    }

    void on_ready(error_code error) {
        // Closing the acceptor completes the pending wait with an error, which would otherwise
        // start the pause timer again after stop.
        if (stopped) return;
        if (error) return pause_then_accept();
        const int fd = ::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // The waiting connection went away or the call was interrupted; the listener itself is
            // fine, so wait again at once.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) return accept();
            return pause_then_accept();  // EMFILE and the like would otherwise spin
        }
        // A strand per connection: handlers of one do not overlap, while different connections can
        // run on several threads.
        tcp::socket socket(asio::make_strand(io));
        error_code assigned;
        socket.assign(acceptor.local_endpoint().protocol(), fd, assigned);
        if (assigned) {
            ::close(fd);
            return accept();
        }
        // A peer that has already gone has no remote endpoint; the socket then closes as it leaves
        // this scope.
        error_code peer_error;
        const auto peer = socket.remote_endpoint(peer_error);
        if (!peer_error) start_connection(std::move(socket), peer, shared);
        accept();
    }

    // A cancelled wait reports an error and ends here; `stopped` catches a timer that had expired
    // just before the cancel.
    void pause_then_accept() {
        pause.expires_after(limits.accept_pause);
        pause.async_wait([self = shared_from_this()](error_code waited) {
            if (!waited && !self->stopped) self->accept();
        });
    }

    asio::io_context& io;
    // Must stay declared before acceptor and pause, which are built from it: members initialise in
    // declaration order.
    asio::strand<asio::io_context::executor_type> strand;
    tcp::acceptor acceptor;
    asio::steady_timer pause;
    ServerLimits limits;
    std::vector<std::string> extension_origins;
    std::string address;
    std::uint16_t port = 0;
    std::shared_ptr<ServerShared> shared;  // set by start, on the strand
    bool stopped = false;                  // on the strand
};

// Each step runs only if the one before succeeded, so `error` keeps the first failure. No handler
// exists yet, so the acceptor may be used off the strand.
std::unique_ptr<LocalServer> LocalServer::bind(asio::io_context& io, const ServerOptions& options) {
    auto listener = std::make_shared<Listener>(io, options);
    error_code error;
    const auto address = asio::ip::make_address(options.address, error);
    if (!error) {
        const tcp::endpoint endpoint(address, options.port);
        open_close_on_exec(listener->acceptor, endpoint.protocol(), error);
        // Takes effect only when set before the bind; it lets a restart take the port while old
        // connections linger in TIME_WAIT.
        if (!error) listener->acceptor.set_option(tcp::acceptor::reuse_address(true), error);
        if (!error) listener->acceptor.bind(endpoint, error);
        if (!error) listener->acceptor.listen(asio::socket_base::max_listen_connections, error);
        // If the connection vanishes between the wait and accept4, the call returns EAGAIN instead
        // of blocking a runtime thread.
        if (!error) listener->acceptor.non_blocking(true, error);
    }
    if (error) {
        backend::log_info("Falha ao iniciar Tarvek Local Server na porta " + std::to_string(options.port) + ": " +
                  core::io_error_cause({.os_code = error.value(), .description = {}}));
        return nullptr;
    }
    listener->address = options.address;
    // With port 0 the system chose one, so the number is read back from the socket.
    listener->port = listener->acceptor.local_endpoint().port();
    return std::unique_ptr<LocalServer>(new LocalServer(std::move(listener)));
}

LocalServer::LocalServer(std::shared_ptr<Listener> listener) : listener_(std::move(listener)) {}

LocalServer::~LocalServer() { stop(); }

std::uint16_t LocalServer::port() const { return listener_->port; }

// Gives a callable, so the address is looked up at each call rather than once here.
backend::LanAddress LocalServer::default_lan_address() {
    return [] { return backend::get_local_lan_ip(); };
}

void LocalServer::start(std::shared_ptr<backend::AppState> state, std::ostream& notices, backend::LanAddress lan_address) {
    auto shared = std::make_shared<ServerShared>(std::move(state), std::move(lan_address), embedded::phone_page,
                                                 listener_->limits, listener_->extension_origins);
    notices << "Tarvek Connect & Extension Server iniciado em " << listener_->address << ':' << listener_->port << '\n'
            << std::flush;
    // If a stop was posted first, it has set `stopped` by now and accepting does not begin.
    asio::post(listener_->strand, [listener = listener_, shared = std::move(shared)]() mutable {
        if (listener->stopped) return;
        listener->shared = std::move(shared);
        listener->accept();
    });
}

// Only posts the work and returns without waiting for it; a second call finds `stopped` set and
// does nothing.
void LocalServer::stop() {
    asio::post(listener_->strand, [listener = listener_] {
        if (listener->stopped) return;
        listener->stopped = true;
        error_code ignored;
        listener->acceptor.close(ignored);
        listener->pause.cancel();
        // Null when start was not called.
        if (listener->shared) close_all_connections(*listener->shared);
    });
}

}  // namespace tarvek::app
