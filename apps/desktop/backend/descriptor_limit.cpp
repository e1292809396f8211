/*
 * Lifts the soft descriptor limit to the hard one and keeps the earlier pair in atomics, so it can
 * be put back later on a given process.
 */
#include "apps/desktop/backend/descriptor_limit.h"

#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace tarvek::backend {

namespace {

// Reads errno, so it must run before another call can change it.
std::string failure_text(const char* call) {
    return std::string("Não foi possível elevar o limite de descritores abertos (") + call + ": " + std::strerror(errno) + ")";
}

// Read in a child between fork and exec: lock-free atomics only.
std::atomic<bool> raised{false};
std::atomic<rlim_t> given_soft{0};
std::atomic<rlim_t> given_hard{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<rlim_t>::is_always_lock_free);

}  // namespace

AppResult<void> raise_descriptor_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return core::Unexpected(failure_text("getrlimit"));
    // After a raise from 1024/4096 to 4096/4096, a second call stops here and 1024 stays
    // remembered.
    if (limit.rlim_cur >= limit.rlim_max) return {};
    const rlimit given = limit;
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return core::Unexpected(failure_text("setrlimit"));
    // The flag is stored last, so whoever sees it true also sees both values.
    given_soft.store(given.rlim_cur);
    given_hard.store(given.rlim_max);
    raised.store(true);
    return {};
}

int restore_given_descriptor_limit(pid_t pid) {
    // Still false when the raise failed or was not needed.
    if (!raised.load()) return 0;
    const rlimit given{.rlim_cur = given_soft.load(), .rlim_max = given_hard.load()};
    return ::prlimit(pid, RLIMIT_NOFILE, &given, nullptr) == 0 ? 0 : errno;
}

}  // namespace tarvek::backend
