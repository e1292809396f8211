/*
 * Performs one transfer on a fresh libcurl handle and turns its outcome into success or a staged
 * error. libcurl calls back into on_header and on_body during curl_easy_perform, and both record
 * progress in a Transfer on the caller's stack. Afterwards https_get reads that record to tell a
 * failure before the body from one within it, and a sink's error from libcurl's own.
 */
#include "apps/desktop/backend/updater/https_get.h"

#include <memory>
#include <mutex>
#include <optional>

#include <sys/socket.h>

#include <curl/curl.h>

#include "apps/desktop/backend/updater/https_failure_text.h"

namespace tarvek::backend {

namespace {

struct Transfer {
    const BodySink* sink;
    bool head_done = false;  // the final answer's head arrived with a success status
    std::optional<std::string> sink_error;
    CURL* curl;
};

// Global setup must happen once, before the first handle; call_once also makes simultaneous first
// calls wait for it.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    // A blank line ends a head. With redirects there are several heads: a 302 leaves head_done
    // false, the 200 that follows sets it, so a timeout before the first body byte already counts
    // as a body failure.
    if (line == "\r\n" || line == "\n") {
        long status = 0;
        curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200 && status < 300) transfer.head_done = true;
    }
    return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    transfer.head_done = true;
    auto stored = (*transfer.sink)(std::string_view(data, size * count));
    if (!stored) {
        transfer.sink_error = std::move(stored).error();
        // Makes curl_easy_perform stop with a write error; the sink's text is kept aside because
        // that code would not tell the cause.
        return CURL_WRITEFUNC_ERROR;
    }
    return size * count;
}

// libcurl's own sockets are inheritable: a program started during a transfer (a link opened, the
// restart after an install) would keep the connection open.
curl_socket_t open_socket_closed_on_exec(void*, curlsocktype, curl_sockaddr* address) {
    // Setting the flag at creation leaves no moment in which another thread could start a program
    // that inherits the socket.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

void set_options(CURL* curl, const HttpsRequest& request, Transfer& transfer) {
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate match the host name; VERIFYPEER alone checks only its chain.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, request.ca_file.c_str());
    // Loopback never goes through a proxy from the environment.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    // Keeps libcurl from using signals for timeouts, which would affect the whole process.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, open_socket_closed_on_exec);
    // For libcurl 0 means no limit, and 0 is the request's default, so callers set one.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.limit.count()));
    // Turns a status of 400 or above into an error, so an error page never reaches the sink.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
}

}  // namespace

core::Result<void, HttpsError> https_get(const HttpsRequest& request, const BodySink& sink) {
    init_curl_once();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return core::make_unexpected(HttpsError{HttpsStage::before_body, "não foi possível iniciar a conexão"});

    Transfer transfer{.sink = &sink, .head_done = false, .sink_error = std::nullopt, .curl = curl.get()};
    set_options(curl.get(), request, transfer);
    const CURLcode code = curl_easy_perform(curl.get());
    if (code == CURLE_OK) return {};

    const HttpsStage stage = transfer.head_done ? HttpsStage::body : HttpsStage::before_body;
    // Checked first, since the sink's own error is more exact than the text for a write error.
    if (transfer.sink_error) return core::make_unexpected(HttpsError{stage, *transfer.sink_error});
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    return core::make_unexpected(HttpsError{stage, https_failure_text(code, status)});
}

}  // namespace tarvek::backend
