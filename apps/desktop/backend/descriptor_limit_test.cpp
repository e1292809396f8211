#include "apps/desktop/backend/descriptor_limit.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

namespace tarvek::backend {
namespace {

// Runs in a child, so the test program itself keeps its own limit. Exit code: the first check that failed.
int lower_raise_and_check() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1;
    const rlim_t hard = limit.rlim_max;
    limit.rlim_cur = std::min<rlim_t>(hard, 256);
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 2;
    if (!raise_descriptor_limit()) return 3;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur != hard || limit.rlim_max != hard) return 4;
    // At the hard limit already: nothing to do, and no failure.
    if (!raise_descriptor_limit()) return 5;
    return 0;
}

TEST(RaiseDescriptorLimit, TakesTheSoftLimitUpToTheHardOne) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(lower_raise_and_check());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1, 2: the test's own calls failed, 3: the raise failed, 4: the soft limit "
                                         "is not the hard one, 5: a second raise failed";
}

}  // namespace
}  // namespace tarvek::backend
