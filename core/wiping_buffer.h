#pragma once
// A text buffer that may hold plaintext (a vault's JSON, a request carrying one) grows without leaving
// the old contents behind in freed memory.

#include <cstddef>
#include <string>

namespace tarvek::core {

// Makes buffer's capacity at least `capacity`. When it must grow, the contents move to the larger room
// and the old room is wiped before it is released.
void reserve_wiping(std::string& buffer, std::size_t capacity);

}  // namespace tarvek::core
