/*
 * Checks run_on_startup_thread from inside the body, which records its thread's stack size, name
 * and identity for the caller to compare, and then with a stack size that cannot be granted.
 */
#include "apps/desktop/main/startup_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <limits>

namespace tarvek::app {
namespace {

TEST(StartupThread, RunsTheBodyToItsEndOnANamedThreadWithTheStack) {
    std::size_t stack = 0;
    // Linux limits a thread name to 16 bytes with its terminator.
    char name[16] = {};
    bool same_thread = true;
    const pthread_t caller = pthread_self();
    // The body writes the caller's locals without a lock, which works because the call joins the
    // thread before it returns.
    auto ran = run_on_startup_thread("app-context", startup_stack_bytes, [&] {
        pthread_attr_t attributes;
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        pthread_getname_np(pthread_self(), name, sizeof name);
        same_thread = pthread_equal(caller, pthread_self()) != 0;
    });
    ASSERT_TRUE(ran.has_value());
    EXPECT_FALSE(same_thread);
    EXPECT_GE(stack, startup_stack_bytes);
    EXPECT_STREQ(name, "app-context");
}

TEST(StartupThread, FailsWhenTheThreadCannotBeCreated) {
    bool ran_body = false;
    // No system gives a thread a stack of nearly the whole address space.
    auto ran = run_on_startup_thread("app-context", std::numeric_limits<std::size_t>::max() / 2,
                                     [&] { ran_body = true; });
    ASSERT_FALSE(ran.has_value());
    EXPECT_FALSE(ran.error().empty());
    EXPECT_FALSE(ran_body);
}

}  // namespace
}  // namespace tarvek::app
