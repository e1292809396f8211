#pragma once
// Diagnostics of the backend: one line each on standard error. Callers pass fixed texts and
// identifiers only, never a payload, a password, a key or vault text.

#include <string_view>

namespace tarvek::backend {

void log_error(std::string_view line);
void log_info(std::string_view line);

}  // namespace tarvek::backend
