#include "apps/desktop/main/window_tests/window_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "apps/desktop/main/window_tests/child_process.h"

namespace tarvek::app::testing {

std::string wait_for_window() {
    // --sync waits for the window to be mapped; the test's own time-out ends a program that never shows one.
    // A search that meets a window vanishing under it fails with an X error, so it is asked again.
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::istringstream lines(command_output({"xdotool", "search", "--sync", "--onlyvisible", "--name",
                                                 std::string("^") + window_title + "$"}));
        std::string first;
        std::getline(lines, first);
        if (!first.empty()) return first;
    }
    return {};
}

int count_windows() {
    std::istringstream lines(command_output({"xdotool", "search", "--onlyvisible", "--name",
                                             std::string("^") + window_title + "$"}));
    int count = 0;
    for (std::string line; std::getline(lines, line);) count += line.empty() ? 0 : 1;
    return count;
}

bool wait_until_no_copy_runs() {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const std::string reply = command_output({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                                  "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                                  "string:com.tarvek.passwords"});
        if (reply.find("boolean false") != std::string::npos) return true;
        usleep(50 * 1000);
    }
    return false;
}

unsigned mode_of(const std::filesystem::path& path) {
    struct stat info{};
    if (stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

}  // namespace tarvek::app::testing
