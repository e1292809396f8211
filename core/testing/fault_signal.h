#pragma once
// The signal a test sends to make a process die as a crash does, with a core file if one is allowed.

#include <signal.h>

namespace tarvek::core::testing {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int fault_signal = SIGABRT;  // the sanitizers catch SIGSEGV for a report of their own
#else
inline constexpr int fault_signal = SIGSEGV;
#endif

}  // namespace tarvek::core::testing
