#pragma once
// A named thread with a stack of a given size, run to its end before start-up goes on.

#include <cstddef>
#include <functional>
#include <string>

#include "apps/desktop/backend/app_result.h"
#include "core/result.h"

namespace tarvek::app {

// 8 MiB: the stack the application context is built on.
inline constexpr std::size_t startup_stack_bytes = 8 * 1024 * 1024;

// Runs `body` on a new thread called `name` (at most 15 characters) with `stack_bytes` of stack and
// waits for it to end. Fails with the system's text when the thread cannot be created.
backend::AppResult<void> run_on_startup_thread(const std::string& name, std::size_t stack_bytes,
                                               std::function<void()> body);

}  // namespace tarvek::app
