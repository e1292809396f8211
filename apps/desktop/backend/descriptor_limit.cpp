#include "apps/desktop/backend/descriptor_limit.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>

namespace tarvek::backend {

namespace {

std::string failure_text(const char* call) {
    return std::string("Não foi possível elevar o limite de descritores abertos (") + call + ": " + std::strerror(errno) + ")";
}

}  // namespace

AppResult<void> raise_descriptor_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return core::Unexpected(failure_text("getrlimit"));
    if (limit.rlim_cur >= limit.rlim_max) return {};
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return core::Unexpected(failure_text("setrlimit"));
    return {};
}

}  // namespace tarvek::backend
