#include "apps/desktop/backend/core_dump_guard.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/testing/fault_signal.h"

namespace tarvek::backend {
namespace {

using core::testing::fault_signal;

// Runs in a child, so the test program itself keeps its own limits. Exit code: the first check that failed.
int forbid_and_check() {
    const rlimit unlimited{.rlim_cur = RLIM_INFINITY, .rlim_max = RLIM_INFINITY};
    (void)::setrlimit(RLIMIT_CORE, &unlimited);  // refused when the hard limit is lower; either start is fine
    if (!forbid_core_dumps()) return 1;
    if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0) return 2;
    rlimit limit{};
    if (::getrlimit(RLIMIT_CORE, &limit) != 0 || limit.rlim_cur != 0 || limit.rlim_max != 0) return 3;
    // The hard limit of 0 holds: it cannot be raised again without privilege.
    const rlimit raise{.rlim_cur = RLIM_INFINITY, .rlim_max = RLIM_INFINITY};
    if (::geteuid() != 0 && ::setrlimit(RLIMIT_CORE, &raise) == 0) return 4;
    // A fault now leaves no core file.
    const pid_t faulting = ::fork();
    if (faulting == 0) {
        ::raise(fault_signal);
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(faulting, &status, 0) != faulting || !WIFSIGNALED(status) || WCOREDUMP(status)) return 5;
    return 0;
}

TEST(ForbidCoreDumps, LeavesTheProcessNotDumpableWithACoreLimitOfZero) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(forbid_and_check());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the call failed, 2: still dumpable, 3: limit not 0, 4: limit raised again, "
                                         "5: the fault wrote a core file";
}

}  // namespace
}  // namespace tarvek::backend
