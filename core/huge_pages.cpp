#include "core/huge_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace tarvek::core {

namespace {

std::size_t whole_huge_pages(std::size_t bytes) { return (bytes + huge_page_size - 1) / huge_page_size * huge_page_size; }

}  // namespace

void advise_huge_pages(const void* data, std::size_t bytes) {
    // Below one huge page there is nothing to gain.
    if (bytes < huge_page_size) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void* allocate_huge_page_room(std::size_t bytes) {
    const std::size_t size = whole_huge_pages(bytes);
    if (size < bytes) return nullptr;
    void* room = std::aligned_alloc(huge_page_size, size);
    if (room != nullptr) (void)::madvise(room, size, MADV_HUGEPAGE);
    return room;
}

void release_huge_page_room(void* room) { std::free(room); }

}  // namespace tarvek::core
