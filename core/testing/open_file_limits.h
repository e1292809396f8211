#pragma once
// The limit of open descriptors a running process has, as /proc shows it.

#include <sys/types.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace tarvek::core::testing {

// The soft and hard "Max open files" of the process, as texts ("1024", "unlimited"); empty when unread.
inline std::pair<std::string, std::string> open_file_limits(pid_t pid) {
    const std::string name = "Max open files";
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);) {
        if (line.rfind(name, 0) != 0) continue;
        std::istringstream fields(line.substr(name.size()));
        std::string soft, hard;
        fields >> soft >> hard;
        return {soft, hard};
    }
    return {};
}

}  // namespace tarvek::core::testing
