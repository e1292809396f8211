#include "apps/desktop/backend/fatal.h"

#include <cstdlib>

#include "apps/desktop/backend/log.h"

namespace tarvek::backend {

void fatal_error(std::string_view message) {
    log_info(message);
    // _Exit: other threads may hold locks or be inside the runtime; no destructor may run after this.
    std::_Exit(fatal_exit_code);
}

}  // namespace tarvek::backend
