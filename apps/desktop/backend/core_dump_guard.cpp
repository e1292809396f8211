#include "apps/desktop/backend/core_dump_guard.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>

namespace tarvek::backend {

namespace {

std::string failure_text(const char* call) {
    return std::string("Não foi possível impedir a gravação da memória do processo em disco (") + call + ": " +
           std::strerror(errno) + ")";
}

}  // namespace

AppResult<void> forbid_core_dumps() {
    // Not dumpable also stops same-user ptrace and makes /proc/PID/mem root's alone.
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) return core::Unexpected(failure_text("prctl"));
    // The limit also covers a later exec, for which the dumpable flag is reset.
    const rlimit none{.rlim_cur = 0, .rlim_max = 0};
    if (::setrlimit(RLIMIT_CORE, &none) != 0) return core::Unexpected(failure_text("setrlimit"));
    return {};
}

}  // namespace tarvek::backend
