/*
 * Carries one client socket from acceptance to close: it reads a request, asks for the answer,
 * writes it, shuts its sending side and drains what the peer still sends. Each step starts the
 * next from its completion handler, and the handlers hold shared pointers that keep the connection
 * alive, while the registry holds weak ones. One timer bounds reading, writing and draining in
 * turn, and a failure or expiry leads to the same close. The registry caps the number of
 * connections and, when full, looks for an older one to give up its place.
 */
#include "apps/desktop/server/connection.h"

#include <array>
#include <exception>
#include <string>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include "apps/desktop/server/http_request.h"
#include "apps/desktop/server/local_peer.h"
#include "apps/desktop/server/router.h"
#include "core/secret_buffer.h"

namespace tarvek::app {

namespace asio = boost::asio;
using boost::system::error_code;

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(asio::ip::tcp::socket socket, PeerFacts peer, std::shared_ptr<ServerShared> shared)
        : socket_(std::move(socket)), timer_(socket_.get_executor()), shared_(std::move(shared)), peer_(peer) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (registered_) shared_->registry.remove(handle_);
        wipe_request();
        wipe_answer();
    }

    void start() {
        auto admission = shared_->registry.add(shared_from_this());
        if (admission.dropped) admission.dropped->abandon();
        if (!admission.admitted) return abandon();
        handle_ = admission.handle;
        registered_ = true;
        asio::post(socket_.get_executor(), [self = shared_from_this()] {
            self->arm_timer(self->shared_->limits.read_deadline);
            self->do_read();
        });
    }

    // Safe from any thread: the close runs on the connection's own executor.
    void abandon() {
        asio::post(socket_.get_executor(), [self = shared_from_this()] { self->close(); });
    }

private:
    void arm_timer(std::chrono::milliseconds after) {
        // Moving the expiry cancels the wait in progress, whose handler then gets
        // operation_aborted. A handler already queued arrives without an error, which is why
        // on_timer also looks at the expiry.
        timer_.expires_after(after);
        timer_.async_wait([self = shared_from_this()](error_code error) { self->on_timer(error); });
    }

    void on_timer(error_code error) {
        // A timer moved since this wait began has a later expiry: not this wait's deadline.
        if (error == asio::error::operation_aborted || closed_) return;
        if (timer_.expiry() > asio::steady_timer::clock_type::now()) return;
        close();
    }

    std::string_view request() const { return {request_.data(), request_size_}; }

    void do_read() {
        socket_.async_read_some(asio::buffer(request_.data() + request_size_, request_.size() - request_size_),
                                [self = shared_from_this()](error_code error, std::size_t n) { self->on_read(error, n); });
    }

    void on_read(error_code error, std::size_t n) {
        if (closed_) return;
        request_size_ += n;
        if (error) {
            // A peer that half-closes after its request still gets the answer to what it sent.
            if (error == asio::error::eof && request_size_ > 0) return respond();
            return close();
        }
        if (judge_request(request(), false) != RequestReading::incomplete) return respond();
        if (request_size_ == request_.size()) return close();  // judge_request refuses before this
        do_read();
    }

    void respond() {
        // The registry drops only connections that are reading or draining, so from here until the
        // answer is written this one keeps its place.
        if (registered_) shared_->registry.set_phase(handle_, ConnectionRegistry::Phase::answering);
        std::optional<std::string> answer;
        try {
            const RouteContext context{.state = *shared_->state, .now = std::chrono::system_clock::now(),
                                       .lan_address = shared_->lan_address,
                                       .extension_origins = shared_->extension_origins};
            answer = answer_request(request(), peer_, shared_->phone_page_template, context);
        } catch (const std::exception&) {
            answer.reset();
        }
        wipe_request();
        if (!answer) return close();
        answer_ = std::move(*answer);
        arm_timer(shared_->limits.read_deadline);
        asio::async_write(socket_, asio::buffer(answer_),
                          [self = shared_from_this()](error_code error, std::size_t) { self->on_write(error); });
    }

    void on_write(error_code error) {
        if (closed_) return;
        wipe_answer();
        if (error) return close();
        if (registered_) shared_->registry.set_phase(handle_, ConnectionRegistry::Phase::draining);
        error_code ignored;
        // Only the sending side ends here. Closing a socket with unread input can make TCP reset
        // the connection and cost the peer the answer, so the input is drained first.
        socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
        arm_timer(shared_->limits.drain_time);
        do_drain();
    }

    // What the peer still sends lands in the request's buffer, wiped again at the close.
    void do_drain() {
        socket_.async_read_some(asio::buffer(request_),
                                [self = shared_from_this()](error_code error, std::size_t n) { self->on_drain(error, n); });
    }

    void on_drain(error_code error, std::size_t n) {
        if (closed_) return;
        drained_ += n;
        // The count runs over all drain reads: 65,536 bytes are still taken, one more closes. A
        // peer that closes its side arrives here as an error.
        if (error || drained_ > drain_limit) return close();
        do_drain();
    }

    void close() {
        if (closed_) return;
        // Set before the timer and socket are stopped: handlers still to come see it and return at
        // once, and a second close does nothing.
        closed_ = true;
        error_code ignored;
        timer_.cancel();
        socket_.close(ignored);
        wipe_request();
        wipe_answer();
        if (registered_) {
            // Cleared so that the destructor does not erase the same handle a second time.
            registered_ = false;
            shared_->registry.remove(handle_);
        }
    }

    // The request may hold a phone's secret, the answer the logins of the open vault.
    void wipe_request() {
        // Covers the whole array, not just request_size_ bytes, because draining writes into it
        // without counting there.
        core::wipe_secret(request_.data(), request_.size());
        request_size_ = 0;
    }
    void wipe_answer() { core::wipe_secret(answer_.data(), answer_.size()); }

    static constexpr std::size_t drain_limit = 64 * 1024;

    asio::ip::tcp::socket socket_;
    asio::steady_timer timer_;
    std::shared_ptr<ServerShared> shared_;
    PeerFacts peer_;
    ConnectionRegistry::Handle handle_{};
    bool registered_ = false;
    bool closed_ = false;
    // The whole request's room from the start: it never grows, so no copy of it is left behind.
    std::array<char, max_request_bytes> request_{};
    std::size_t request_size_ = 0;
    std::string answer_;
    std::size_t drained_ = 0;
};

ConnectionRegistry::Admission ConnectionRegistry::add(const std::shared_ptr<Connection>& connection) {
    std::lock_guard lock(mutex_);
    Admission admission;
    // A dropped entry stays listed until its connection closes but no longer counts: with room for
    // 4, four entries of which one is dropped leave one place.
    if (entries_.size() - dropped_ >= max_connections_) {
        // A connection still sending its request has had nothing yet; one draining has had its answer.
        admission.dropped = drop_oldest(Phase::reading_request);
        if (!admission.dropped) admission.dropped = drop_oldest(Phase::draining);
        if (!admission.dropped) return admission;
    }
    entries_.push_back(Entry{.connection = connection, .phase = Phase::reading_request, .dropped = false});
    admission.admitted = true;
    admission.handle = std::prev(entries_.end());
    return admission;
}

// Runs under the mutex that add already holds, so it takes none itself. New entries go to the
// back, so the oldest is the first admitted, not the longest in its phase.
std::shared_ptr<Connection> ConnectionRegistry::drop_oldest(Phase phase) {
    for (auto& entry : entries_) {
        if (entry.phase != phase || entry.dropped) continue;
        auto victim = entry.connection.lock();
        if (!victim) continue;
        // Marked, not erased: the victim still holds the handle and takes the entry out itself
        // through remove.
        entry.dropped = true;
        ++dropped_;
        return victim;
    }
    return nullptr;
}

void ConnectionRegistry::set_phase(Handle handle, Phase phase) {
    std::lock_guard lock(mutex_);
    handle->phase = phase;
}

void ConnectionRegistry::remove(Handle handle) {
    std::lock_guard lock(mutex_);
    if (handle->dropped) --dropped_;
    entries_.erase(handle);
}

std::vector<std::shared_ptr<Connection>> ConnectionRegistry::open_connections() {
    std::lock_guard lock(mutex_);
    // These strong references outlive the lock. Letting the last one go under it would run a
    // destructor that may call remove, which takes the same mutex.
    std::vector<std::shared_ptr<Connection>> open;
    for (const auto& entry : entries_)
        if (auto connection = entry.connection.lock()) open.push_back(std::move(connection));
    return open;
}

void close_all_connections(ServerShared& shared) {
    // Each close is only posted, so connections may still be open when this returns. The list is a
    // snapshot: a connection added later is not in it.
    for (const auto& connection : shared.registry.open_connections()) connection->abandon();
}

void start_connection(asio::ip::tcp::socket socket, const asio::ip::tcp::endpoint& peer, std::shared_ptr<ServerShared> shared) {
    PeerFacts facts{.loopback = is_loopback_address(peer.address()), .same_user = false};
    // Only a loopback peer can count as the same user, and same_user stays false when the local
    // endpoint cannot be read.
    if (facts.loopback) {
        error_code error;
        const auto local = socket.local_endpoint(error);
        facts.same_user = !error && peer_is_same_user(local, peer);
    }
    // start calls shared_from_this, so the object must already belong to a shared pointer. This
    // temporary one ends here, and the posted work keeps the connection alive.
    std::make_shared<Connection>(std::move(socket), facts, std::move(shared))->start();
}

}  // namespace tarvek::app
