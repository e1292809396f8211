/*
 * Starts programs for the window tests and collects how they end. ChildProcess merges the
 * environment, forks, and points the child's standard error at a file that can be read back later,
 * while standard input and output go to /dev/null. The first wait on a started child stores its
 * exit code, and terminate and the destructor go through that same wait, so the child is reaped
 * once. run_without_display builds on this class; command_output goes through a shell pipe
 * instead.
 */
#include "apps/desktop/main/window_tests/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace tarvek::app::testing {
namespace {

// The pointers look into the strings of texts, which must outlive them unchanged; exec needs the
// closing null.
std::vector<char*> c_strings(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> merged_environment(const std::map<std::string, std::optional<std::string>>& changes) {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text(*entry);
        const auto equals = text.find('=');
        if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : changes) {
        if (value) merged[name] = *value; else merged.erase(name);
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : merged) result.push_back(name + "=" + value);
    return result;
}

// Follows the shell's convention: an end by SIGTERM (15) gives 143.
int exit_code(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

ChildProcess::ChildProcess(const ChildOptions& options) : stderr_file_(options.stderr_file) {
    std::vector<std::string> argv = options.prefix;
    argv.insert(argv.end(), options.argv.begin(), options.argv.end());
    std::vector<std::string> environment = merged_environment(options.environment);
    auto argv_pointers = c_strings(argv);
    auto environment_pointers = c_strings(environment);
    // The argument and environment arrays are built before the fork, so the child has no memory to
    // allocate for them before exec.
    pid_ = fork();
    if (pid_ == 0) {
        const int error_fd = open(stderr_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (error_fd >= 0) dup2(error_fd, STDERR_FILENO);
        const int null_fd = open("/dev/null", O_RDWR);
        if (null_fd >= 0) {
            dup2(null_fd, STDIN_FILENO);
            dup2(null_fd, STDOUT_FILENO);
        }
        execvpe(argv_pointers[0], argv_pointers.data(), environment_pointers.data());
        // Reached only when exec failed. _exit skips the exit handlers and buffered output copied
        // from the parent; wait() then gives 127 although started() is true.
        _exit(127);
    }
}

ChildProcess::~ChildProcess() { terminate(); }

int ChildProcess::wait() {
    // Once the child is reaped its pid may pass to another process, so it must not be waited for
    // again.
    if (status_) return *status_;
    if (pid_ <= 0) return -1;
    int status = 0;
    pid_t ended = -1;
    do {
        ended = waitpid(pid_, &status, 0);
    } while (ended < 0 && errno == EINTR);
    status_ = ended == pid_ ? exit_code(status) : -1;
    return *status_;
}

int ChildProcess::terminate() {
    if (!status_ && pid_ > 0) kill(pid_, SIGTERM);
    return wait();
}

std::string ChildProcess::standard_error() const {
    std::ifstream file(stderr_file_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

HeadlessRun run_without_display(const std::filesystem::path& program, const std::filesystem::path& data_home,
                                const std::filesystem::path& stderr_file) {
    ChildOptions options;
    options.argv = {program.string()};
    options.environment = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt},
                           {"XDG_DATA_HOME", data_home.string()}};
    options.stderr_file = stderr_file;
    ChildProcess child(options);
    const int code = child.wait();
    return {code, child.standard_error()};
}

std::string command_output(const std::vector<std::string>& argv) {
    std::string command;
    for (const auto& word : argv) {
        command += '\'';
        // A quote inside a word closes the quoting, adds an escaped quote and opens it again: it's
        // becomes 'it'\''s'.
        for (char c : word) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "' ";
    }
    command += "2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    std::string output;
    char buffer[4096];
    while (size_t read = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, read);
    // A failed command and one that printed nothing look the same to the caller.
    return pclose(pipe) == 0 ? output : std::string();
}

}  // namespace tarvek::app::testing
