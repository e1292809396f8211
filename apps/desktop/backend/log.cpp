/*
 * Joins prefix, text and newline into one string, then writes and flushes it to standard error
 * under a process-wide lock.
 */
#include "apps/desktop/backend/log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace tarvek::backend {

namespace {

// One lock so lines from several threads never interleave.
std::mutex& log_mutex() {
    // Made on first use, so a log call during static initialisation finds it ready.
    static std::mutex mutex;
    return mutex;
}

void write_line(std::string_view prefix, std::string_view line) {
    std::string text;
    text.reserve(prefix.size() + line.size() + 1);
    text.append(prefix).append(line).push_back('\n');
    std::lock_guard lock(log_mutex());
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

void log_error(std::string_view line) { write_line("erro: ", line); }
void log_info(std::string_view line) { write_line("", line); }

}  // namespace tarvek::backend
