#include "apps/desktop/backend/updater/restart_waiter.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

#include "apps/desktop/backend/descriptor_limit.h"
#include "apps/desktop/backend/updater/private_folder.h"

extern char** environ;

namespace tarvek::backend {

namespace {

// Standard input is a pipe whose only writer is this process: it reads end-of-file once we are gone.
constexpr const char* waiter_script = "while read -r _; do :; done; exec \"$1\" </dev/null";

class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

int prepare(SpawnSetup& setup, int read_end) {
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    if (int error = posix_spawn_file_actions_adddup2(&setup.actions, read_end, STDIN_FILENO)) return error;
    // Nothing else of ours (the local server's socket above all) may live on in the waiter.
    if (int error = posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1)) return error;
    if (int error = posix_spawnattr_setsigmask(&setup.attributes, &none)) return error;
    if (int error = posix_spawnattr_setsigdefault(&setup.attributes, &all)) return error;
    return posix_spawnattr_setflags(&setup.attributes,
                                    POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

}  // namespace

AppResult<OwnedFd> start_restart_waiter(const std::filesystem::path& program) {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) return core::make_unexpected(system_error_text(errno));
    OwnedFd read_end(ends[0]), write_end(ends[1]);

    SpawnSetup setup;
    if (int error = prepare(setup, read_end.get())) return core::make_unexpected(system_error_text(error));
    std::string path = program.string();
    std::array<char*, 6> argv{const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(waiter_script),
                              const_cast<char*>("tarvek-restart"), path.data(), nullptr};
    pid_t pid = 0;
    if (int error = posix_spawn(&pid, "/bin/sh", &setup.actions, &setup.attributes, argv.data(), environ))
        return core::make_unexpected(system_error_text(error));
    // The waiter starts nothing before we end, so the new program is sure to inherit the limit we were given.
    if (int error = restore_given_descriptor_limit(pid)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return core::make_unexpected(system_error_text(error));
    }
    return write_end;
}

}  // namespace tarvek::backend
