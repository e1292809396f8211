#pragma once
// A program started by a window test: its environment, its standard error kept in a file, its end.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvek::app::testing {

struct ChildOptions {
    std::vector<std::string> argv;
    // Set (or, with an empty optional, removed) on top of this process's environment.
    std::map<std::string, std::optional<std::string>> environment;
    std::vector<std::string> prefix;  // e.g. {"setpriv", "--reuid=…"}: run argv under it
    std::filesystem::path stderr_file;
};

class ChildProcess {
public:
    explicit ChildProcess(const ChildOptions& options);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();  // terminate()

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Waits for the end; the exit code, or 128 + signal.
    int wait();
    // Asks it to stop (SIGTERM) and waits.
    int terminate();
    std::string standard_error() const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::filesystem::path stderr_file_;
};

// Runs the program on the data folder under `data_home` with no display: start-up does everything that
// comes before the window system, then stops with the display error. Its exit code and standard error.
struct HeadlessRun {
    int exit_code;
    std::string standard_error;
};
HeadlessRun run_without_display(const std::filesystem::path& program, const std::filesystem::path& data_home,
                                const std::filesystem::path& stderr_file);

// Runs a command to its end; its standard output, or empty when it failed.
std::string command_output(const std::vector<std::string>& argv);

}  // namespace tarvek::app::testing
