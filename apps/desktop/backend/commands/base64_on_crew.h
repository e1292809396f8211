#pragma once
// A large vault's Base64 decoded by a crew of threads, a part each.

#include <string_view>

#include "apps/desktop/backend/task_crew.h"
#include "core/secret_buffer.h"

namespace tarvek::backend {

// As core::base64_decode_into: true with the bytes in `out`, or false with `out` empty.
bool base64_decode_on(TaskCrew& crew, std::string_view text, core::SecretBuffer& out);

}  // namespace tarvek::backend
