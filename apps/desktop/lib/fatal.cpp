#include "apps/desktop/lib/fatal.h"

#include <cstdlib>

#include "apps/desktop/lib/log.h"

namespace tarvek::app {

void fatal_error(std::string_view message) {
    log_info(message);
    // _Exit: other threads may hold locks or be inside the runtime; no destructor may run after this.
    std::_Exit(fatal_exit_code);
}

}  // namespace tarvek::app
