#include "core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/huge_pages.h"

namespace tarvek::core {

namespace {

template <class Text>
CoreResult<Text> read_file_into(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return make_unexpected(io_error_from_errno(errno));
    struct stat info {};
    // One spare byte: a read that fills it shows the file has grown, and only then is the buffer enlarged.
    std::size_t capacity = (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) ? static_cast<std::size_t>(info.st_size) + 1
                                                                               : 64 * 1024;
    Text text;
    reserve_more(text, capacity);
    text.resize(capacity);
    std::size_t filled = 0;
    while (true) {
        if (filled == text.size()) text.resize(text.size() * 2);
        const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            return make_unexpected(io_error_from_errno(code));
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    text.resize(filled);
    return text;
}

}  // namespace

CoreResult<std::string> read_whole_file(const std::filesystem::path& path) { return read_file_into<std::string>(path); }

CoreResult<LargeFileText> read_large_file(const std::filesystem::path& path) {
    return read_file_into<LargeFileText>(path);
}

}  // namespace tarvek::core
