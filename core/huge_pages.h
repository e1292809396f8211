#pragma once
// Room backed by huge pages where the kernel offers them: on a virtual machine every first touch of a
// fresh 4 KiB page is costly. The advice is a hint only; nothing depends on it being taken.

#include <cstddef>

namespace tarvek::core {

inline constexpr std::size_t huge_page_size = std::size_t{2} * 1024 * 1024;

// Whole huge pages on a huge-page boundary, at least `bytes` of them, advised for huge pages: room
// that starts or ends inside a huge page would be served in 4 KiB pages there. Null when the system
// has no room. Released only by release_huge_page_room.
void* allocate_huge_page_room(std::size_t bytes);
void release_huge_page_room(void* room);

}  // namespace tarvek::core
