/*
 * Reads a file to its end through a single descriptor, which also supplies the identity and is
 * closed on every return. read_file sizes its buffer from fstat, hands the first bytes to the
 * callback if there is one, then fills and enlarges the buffer until a read leaves part of it
 * empty.
 */
#include "core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/file_descriptor.h"

namespace tarvek::core {

namespace {

// Reads into [data, data + size) until it is full or the file ends; the bytes read, or the errno.
Result<std::size_t, int> read_up_to(int fd, char* data, std::size_t size) {
    std::size_t filled = 0;
    // read() may return less than was asked before the file ends. Looping means that a count below
    // size always marks the end, which read_file relies on to stop.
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

}  // namespace

CoreResult<FileText> read_file(const std::filesystem::path& path, std::size_t start_size,
                               const std::function<void(std::string_view start)>& started) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return make_unexpected(io_error_from_errno(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return make_unexpected(io_error_from_errno(errno));
    FileText read{.text = {}, .identity = identity_of(info)};
    // One spare byte: a read that fills it shows the file has grown, and only then is the buffer enlarged.
    read.text.resize(S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) + 1 : 64 * 1024);
    std::size_t filled = 0;
    if (started) {
        const auto got = read_up_to(file.get(), read.text.data(), std::min(start_size, read.text.size()));
        if (!got) return make_unexpected(io_error_from_errno(got.error()));
        filled = *got;
        // The view points into read.text, which a later resize may move, so it is valid only
        // during the call.
        started(std::string_view(read.text.data(), filled));
    }
    while (true) {
        const auto got = read_up_to(file.get(), read.text.data() + filled, read.text.size() - filled);
        if (!got) return make_unexpected(io_error_from_errno(got.error()));
        filled += *got;
        // A full buffer does not prove the end was reached. A 10-byte file gets 11 bytes of room
        // and stops after 10; one announcing size 0 starts with 1 byte and doubles.
        if (filled < read.text.size()) break;
        read.text.resize(read.text.size() * 2);
    }
    read.text.resize(filled);
    return read;
}

CoreResult<std::string> read_whole_file(const std::filesystem::path& path) {
    auto read = read_file(path);
    if (!read) return make_unexpected(std::move(read).error());
    return std::move(read->text);
}

}  // namespace tarvek::core
