#pragma once

#include <string_view>

namespace tarvek::app {

// The content type served for a file, chosen by its extension; unknown ones are plain bytes.
std::string_view mime_type_for(std::string_view path);

}  // namespace tarvek::app
