#include "core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "core/file_descriptor.h"

namespace tarvek::core {

namespace {

// Reads into [data, data + size) until it is full or the file ends; the bytes read, or the errno.
Result<std::size_t, int> read_up_to(int fd, char* data, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::read(fd, data + filled, size - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return make_unexpected(errno);
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

// Also gives the file's identity when asked, as it was when opened.
template <class Text>
CoreResult<Text> read_file_into(const std::filesystem::path& path, std::optional<std::size_t> limit,
                                FileIdentity* identity = nullptr) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return make_unexpected(io_error_from_errno(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return make_unexpected(io_error_from_errno(errno));
    if (identity != nullptr) *identity = identity_of(info);
    // One spare byte: a read that fills it shows the file has grown, and only then is the buffer enlarged.
    std::size_t capacity = S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) + 1 : 64 * 1024;
    if (limit) capacity = *limit;
    Text text;
    text.resize(capacity);
    std::size_t filled = 0;
    while (true) {
        const auto got = read_up_to(file.get(), text.data() + filled, text.size() - filled);
        if (!got) return make_unexpected(io_error_from_errno(got.error()));
        filled += *got;
        if (filled < text.size() || limit) break;
        text.resize(text.size() * 2);
    }
    text.resize(filled);
    return text;
}

}  // namespace

CoreResult<std::string> read_whole_file(const std::filesystem::path& path) {
    return read_file_into<std::string>(path, std::nullopt);
}

CoreResult<std::string> read_file_start(const std::filesystem::path& path, std::size_t bytes) {
    return read_file_into<std::string>(path, bytes);
}

CoreResult<LargeFile> read_large_file(const std::filesystem::path& path) {
    FileIdentity identity;
    auto text = read_file_into<std::string>(path, std::nullopt, &identity);
    if (!text) return make_unexpected(std::move(text).error());
    return LargeFile{.text = std::move(*text), .identity = identity};
}

}  // namespace tarvek::core
