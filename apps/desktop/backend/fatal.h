#pragma once
// The backend's one way to stop the program after a failure it cannot go on from.

#include <string_view>

namespace tarvek::backend {

// Exit code of every fatal failure.
inline constexpr int fatal_exit_code = 101;

// Writes the message as one line to standard error and ends the process with fatal_exit_code.
// The message must never hold a secret.
[[noreturn]] void fatal_error(std::string_view message);

}  // namespace tarvek::backend
