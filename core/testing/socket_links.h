#pragma once
// The sockets among a process's open descriptors, named as their links read ("socket:[inode]"): what a
// test compares to tell whether a child process inherited one of ours.

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace tarvek::core::testing {

// `fd_folder`: "/proc/self/fd" or "/proc/<pid>/fd".
inline std::set<std::string> socket_links(const std::string& fd_folder) {
    std::set<std::string> links;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(fd_folder, error)) {
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && target.string().rfind("socket:", 0) == 0) links.insert(target.string());
    }
    return links;
}

}  // namespace tarvek::core::testing
