#pragma once
// A real local server on 127.0.0.1 and a free port, over a state on a temporary data directory, for
// the socket tests and the benchmark.

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "apps/desktop/backend/app_state.h"
#include "apps/desktop/backend/runtime.h"
#include "core/testing/scratch_folder.h"
#include "apps/desktop/server/local_server.h"
#include "apps/desktop/server/route_test_support.h"

namespace tarvek::app::testing {

using namespace std::chrono_literals;

inline constexpr const char* live_lan_address = "192.168.0.10";

inline ServerOptions loopback_options(ServerLimits limits = {}, std::vector<std::string> extension_origins = test_extension_origins) {
    ServerOptions options;
    options.address = "127.0.0.1";
    options.port = 0;
    options.limits = limits;
    options.extension_origins = std::move(extension_origins);
    return options;
}

inline ServerLimits short_limits() {
    ServerLimits limits;
    limits.read_deadline = 400ms;
    limits.drain_time = 200ms;
    return limits;
}

// A real listener on 127.0.0.1 and a free port, over a state on a temporary data directory; it allows
// the test extensions unless given other origins (none: as a default build).
class LiveServer {
public:
    explicit LiveServer(ServerLimits limits = short_limits(), unsigned workers = 4,
                        std::vector<std::string> extension_origins = test_extension_origins)
        : runtime_(workers, 1) {
        server_ = LocalServer::bind(runtime_.io_context(), loopback_options(limits, std::move(extension_origins)));
        if (!server_) return;
        state = backend::make_app_state(dir_.path(), server_->port());
        server_->start(state, notices, [] { return std::string(live_lan_address); });
    }
    ~LiveServer() {
        if (server_) server_->stop();
        runtime_.stop();
    }

    std::uint16_t port() const { return server_ ? server_->port() : 0; }
    std::string host_line() const { return "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n"; }

    std::ostringstream notices;
    std::shared_ptr<backend::AppState> state;

private:
    core::testing::ScratchFolder dir_;
    backend::Runtime runtime_;
    std::unique_ptr<LocalServer> server_;
};

}  // namespace tarvek::app::testing
