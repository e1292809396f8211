#pragma once
// The browser extensions that may read the local-only routes, as the program was built: the build
// setting TARVEK_EXTENSION_ORIGINS. Each program links its own choice beside the server:
// tarvek_extension_origins, or in a test build tarvek_test_extension_origins (the test extension).

#include <string>
#include <vector>

namespace tarvek::app {

std::vector<std::string> built_in_extension_origins();

}  // namespace tarvek::app
