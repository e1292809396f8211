#pragma once
// One blocking HTTPS GET through libcurl, the body handed over as it arrives. HTTPS only, redirects
// included; certificate and host name checked; one time limit for the whole exchange; no signal
// handlers, so it is safe on any thread of a multi-threaded program.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "apps/desktop/backend/app_result.h"
#include "core/result.h"

namespace tarvek::backend {

struct HttpsRequest {
    std::string url;
    std::chrono::milliseconds limit{0};  // connection, TLS, request, head and the whole body
    std::string ca_file;                 // empty: the system's trust store
};

enum class HttpsStage {
    before_body,  // no connection, TLS failure, time limit, status 400 or above, a refused redirect
    body,         // the answer was a success and its body could not be read (or stored) to its end
};

struct HttpsError {
    HttpsStage stage;
    std::string text;  // the cause in Portuguese (https_failure_text), or the sink's own error
};

// Receives the body in pieces; an error stops the transfer and becomes the HttpsError's text.
using BodySink = std::function<AppResult<void>(std::string_view piece)>;

core::Result<void, HttpsError> https_get(const HttpsRequest& request, const BodySink& sink);

}  // namespace tarvek::backend
