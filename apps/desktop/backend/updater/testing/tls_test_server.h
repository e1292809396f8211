#pragma once
// An HTTPS server of the test's own on 127.0.0.1 (an ephemeral port), with a self-signed certificate
// made by the openssl program when the server starts. Each request gets the Reply that the test's
// handler picks for its path: an answer, or a connection that stalls before or inside the answer.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <openssl/ssl.h>

namespace tarvek::backend::testing {

struct Reply {
    enum class Kind { answer, stall_before_head, stall_in_body, cut_in_body, pattern };
    Kind kind = Kind::answer;
    int status = 200;
    std::string body;
    std::string headers;           // extra header lines, each ending in "\r\n"
    std::size_t body_sent = 0;     // stall_in_body, cut_in_body: bytes of body sent first; pattern: the body's size
};

inline Reply answer(int status, std::string body, std::string headers = {}) {
    return {.kind = Reply::Kind::answer, .status = status, .body = std::move(body), .headers = std::move(headers), .body_sent = 0};
}

// Accepts, reads the request and then sends nothing.
inline Reply stall_before_head() {
    return {.kind = Reply::Kind::stall_before_head, .status = 0, .body = {}, .headers = {}, .body_sent = 0};
}

// Sends the head (with the whole body's length) and the first body_sent bytes, then nothing.
inline Reply stall_in_body(std::string body, std::size_t body_sent) {
    return {.kind = Reply::Kind::stall_in_body, .status = 200, .body = std::move(body), .headers = {}, .body_sent = body_sent};
}

// Sends the head (with the whole body's length) and the first body_sent bytes, then closes.
inline Reply cut_in_body(std::string body, std::size_t body_sent) {
    return {.kind = Reply::Kind::cut_in_body, .status = 200, .body = std::move(body), .headers = {}, .body_sent = body_sent};
}

// A body of size bytes that repeats unit, made while it is sent, so a large one costs no memory here.
inline Reply pattern(std::string unit, std::size_t size) {
    return {.kind = Reply::Kind::pattern, .status = 200, .body = std::move(unit), .headers = {}, .body_sent = size};
}

// The bytes of a pattern body, piece by piece, for the test to hash as the server sends it.
template <typename Piece>
void for_each_pattern_piece(const std::string& unit, std::size_t size, Piece piece) {
    std::string block;
    while (block.size() < 64 * 1024) block += unit;
    for (std::size_t sent = 0; sent < size;) {
        const std::size_t n = std::min(block.size(), size - sent);
        piece(std::string_view(block.data(), n));
        sent += n;
    }
}

class TlsTestServer {
public:
    using Handler = std::function<Reply(const std::string& path)>;

    TlsTestServer(const std::filesystem::path& folder, Handler handler) : handler_(std::move(handler)) {
        // A client that hangs up early must end the answer, not the test program.
        std::signal(SIGPIPE, SIG_IGN);
        cert_ = (folder / "server-cert.pem").string();
        key_ = (folder / "server-key.pem").string();
        const std::string make_cert =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=127.0.0.1"
            " -addext subjectAltName=IP:127.0.0.1 -keyout '" + key_ + "' -out '" + cert_ + "' 2>/dev/null";
        if (std::system(make_cert.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
        context_ = SSL_CTX_new(TLS_server_method());
        if (SSL_CTX_use_certificate_file(context_, cert_.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(context_, key_.c_str(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("the server's certificate does not load");
        listen_on_loopback();
        acceptor_ = std::thread([this] { accept_loop(); });
    }
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;
    ~TlsTestServer() {
        stopping_ = true;
        acceptor_.join();
        for (auto& connection : connections_) connection.join();
        ::close(listener_);
        SSL_CTX_free(context_);
    }

    std::string base_url() const { return "https://127.0.0.1:" + std::to_string(port_); }
    std::string plain_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    const std::string& ca_file() const { return cert_; }
    std::vector<std::string> paths() const {
        std::lock_guard lock(mutex_);
        return paths_;
    }
    // Body bytes handed to the connections, over every answer so far.
    std::size_t body_bytes_sent() const { return body_bytes_sent_; }

private:
    void listen_on_loopback() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("the test server cannot listen");
        port_ = ntohs(address.sin_port);
    }

    void accept_loop() {
        while (!stopping_) {
            pollfd wait{listener_, POLLIN, 0};
            if (::poll(&wait, 1, 20) <= 0) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) connections_.emplace_back([this, fd] { serve(fd); });
        }
    }

    void stall() const {
        while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    static bool send_all(SSL* ssl, std::string_view bytes) {
        return bytes.empty() || SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size())) > 0;
    }

    bool send_body(SSL* ssl, std::string_view bytes) {
        if (!send_all(ssl, bytes)) return false;
        body_bytes_sent_ += bytes.size();
        return true;
    }

    void serve(int fd) {
        SSL* ssl = SSL_new(context_);
        SSL_set_fd(ssl, fd);
        std::string request;
        char buffer[4096];
        if (SSL_accept(ssl) == 1) {
            while (request.find("\r\n\r\n") == std::string::npos) {
                const int got = SSL_read(ssl, buffer, sizeof buffer);
                if (got <= 0) break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
        }
        if (request.find("\r\n\r\n") != std::string::npos) respond(ssl, request);
        SSL_shutdown(ssl);
        SSL_free(ssl);
        ::close(fd);
    }

    void respond(SSL* ssl, const std::string& request) {
        const auto start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        {
            std::lock_guard lock(mutex_);
            paths_.push_back(path);
        }
        const Reply reply = handler_(path);
        if (reply.kind == Reply::Kind::stall_before_head) return stall();
        const std::size_t length = reply.kind == Reply::Kind::pattern ? reply.body_sent : reply.body.size();
        const std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nContent-Length: " +
                                 std::to_string(length) + "\r\n" + reply.headers + "Connection: close\r\n\r\n";
        if (!send_all(ssl, head)) return;
        switch (reply.kind) {
        case Reply::Kind::stall_in_body:
            send_body(ssl, std::string_view(reply.body).substr(0, reply.body_sent));
            return stall();
        case Reply::Kind::cut_in_body:
            send_body(ssl, std::string_view(reply.body).substr(0, reply.body_sent));
            return;
        case Reply::Kind::pattern: {
            bool open = true;
            for_each_pattern_piece(reply.body, reply.body_sent, [&](std::string_view piece) {
                open = open && !stopping_ && send_body(ssl, piece);
            });
            return;
        }
        default:
            send_body(ssl, reply.body);
        }
    }

    Handler handler_;
    std::string cert_, key_;
    SSL_CTX* context_ = nullptr;
    int listener_ = -1;
    unsigned short port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> body_bytes_sent_{0};
    std::thread acceptor_;
    std::vector<std::thread> connections_;
    mutable std::mutex mutex_;
    std::vector<std::string> paths_;
};

}  // namespace tarvek::backend::testing
