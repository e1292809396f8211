/*
 * Parses the extension origins set at build time into a list, anew on each call.
 */
#include "apps/desktop/server/built_in_extension_origins.h"

#include "apps/desktop/server/request_locality.h"
#include "apps/desktop/server/server_build_settings.h"

namespace tarvek::app {

std::vector<std::string> built_in_extension_origins() { return parse_extension_origins(build::extension_origins); }

}  // namespace tarvek::app
