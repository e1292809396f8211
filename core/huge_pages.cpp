/*
 * Allocates room in whole, aligned huge pages: a request of 2 MiB and one byte takes 4 MiB.
 */
#include "core/huge_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace tarvek::core {

namespace {

std::size_t whole_huge_pages(std::size_t bytes) { return (bytes + huge_page_size - 1) / huge_page_size * huge_page_size; }

}  // namespace

void* allocate_huge_page_room(std::size_t bytes) {
    const std::size_t size = whole_huge_pages(bytes);
    // Rounding up a size near the largest size_t wraps round to a smaller number.
    if (size < bytes) return nullptr;
    void* room = std::aligned_alloc(huge_page_size, size);
    if (room != nullptr) (void)::madvise(room, size, MADV_HUGEPAGE);
    return room;
}

void release_huge_page_room(void* room) { std::free(room); }

}  // namespace tarvek::core
