/*
 * Gathers a file's bytes in pieces of up to 64 KiB until read reports the end, and drops what it
 * has on an error.
 */
#include "apps/desktop/backend/file_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tarvek::backend {

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before it delivered anything; trying again loses no bytes.
        if (count < 0 && errno == EINTR) continue;
        // On Linux a folder opens read-only without error and fails here.
        if (count < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (count == 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return text;
}

}  // namespace tarvek::backend
