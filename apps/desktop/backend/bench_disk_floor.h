#pragma once
// Benchmark support: the disk work every save of the vault file must do at least (write and fsync the
// new bytes beside the file, copy the old file to a backup, rename, fsync the folder), done with plain
// system calls, so a save's time can be set against it in the same run.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tarvek::backend::bench {

// One read of the file's size: the floor must not pay for a per-character stream.
inline std::string read_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    std::string bytes(std::filesystem::file_size(path), '\0');
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return bytes;
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes, bool sync) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    if (sync) ::fsync(fd);
    ::close(fd);
}

// What any save of `file` with `new_bytes` must cost at least.
inline void disk_floor(const std::filesystem::path& file, const std::string& new_bytes) {
    const auto temporary = std::filesystem::path(file).replace_extension("floor-tmp");
    write_file(temporary, new_bytes, true);
    write_file(std::filesystem::path(file).replace_extension("floor-bak"), read_file(file), false);
    std::filesystem::rename(temporary, file);
    const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(folder);
    ::close(folder);
}

}  // namespace tarvek::backend::bench
