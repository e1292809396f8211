/*
 * Grows a string by copying it into a second one, so the old characters can be zeroed before
 * release.
 */
#include "core/wiping_buffer.h"

#include "core/secret_buffer.h"

namespace tarvek::core {

void reserve_wiping(std::string& buffer, std::size_t capacity) {
    if (capacity <= buffer.capacity()) return;
    std::string larger;
    larger.reserve(capacity);
    larger.append(buffer);
    wipe_secret(buffer.data(), buffer.size());
    buffer.swap(larger);
}

}  // namespace tarvek::core
