#pragma once
// What the vault file's save tests share: a fixed key, the moments the saves are made at, the folder's
// files counted, and a save run under a file size limit.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>

#include "core/crypto/key.h"
#include "core/date_time.h"

namespace tarvek::core::testing {

inline Key key_of(std::uint8_t byte) {
    std::array<std::uint8_t, key_size> bytes{};
    bytes.fill(byte);
    return Key::from_bytes(bytes);
}

// 14 December 2026, 15:30 and the given second, UTC.
inline DateTime at(unsigned second) {
    return from_civil(CivilDateTime{.year = 2026, .month = 12, .day = 14, .hour = 15, .minute = 30,
                                    .second = second, .nanosecond = 0});
}

inline std::size_t count_files(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// Runs `body` in a child process whose writes stop at `bytes` (RLIMIT_FSIZE with SIGXFSZ ignored: a write
// past it fails with EFBIG), so the limit stays out of the test program. True when the body returned true.
inline bool holds_under_file_size_limit(rlim_t bytes, const std::function<bool()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tarvek::core::testing
