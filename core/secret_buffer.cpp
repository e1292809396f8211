#include "core/secret_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <cstdint>

#include "core/huge_pages.h"

namespace tarvek::core {

namespace {

// From here a room is whole huge pages: one fault instead of a hundred or more, and its mlock does not
// hold the address space's lock through that many faults while other threads make rooms of their own.
constexpr std::size_t smallest_huge_room = huge_page_size / 4;

std::size_t round_up(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

std::size_t page_size() {
    static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

// A mapping of `bytes` (a whole number of huge pages) that starts on a huge-page boundary: the slack
// around the boundary is unmapped again.
char* map_huge_aligned(std::size_t bytes) {
    const std::size_t mapped = bytes + huge_page_size;
    void* room = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(room);
    const std::uintptr_t aligned = round_up(start, huge_page_size);
    if (aligned > start) (void)::munmap(room, aligned - start);
    const std::size_t tail = start + mapped - (aligned + bytes);
    if (tail > 0) (void)::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    (void)::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<char*>(aligned);
}

}  // namespace

void wipe_secret(void* data, std::size_t size) noexcept {
    if (size > 0) OPENSSL_cleanse(data, size);
}

[[gnu::noinline]] void wipe_stack_below() noexcept {
    unsigned char room[256 * 1024];
    wipe_secret(room, sizeof room);
}

char* SecretPages::allocate(std::size_t& bytes) {
    const bool huge = bytes >= smallest_huge_room;
    const std::size_t size = round_up(bytes, huge ? huge_page_size : page_size());
    if (size < bytes) throw std::bad_alloc();
    char* room = nullptr;
    if (huge) {
        room = map_huge_aligned(size);
    } else {
        void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped != MAP_FAILED) room = static_cast<char*>(mapped);
    }
    if (room == nullptr) throw std::bad_alloc();
    (void)::madvise(room, size, MADV_DONTDUMP);
    // Best effort: over the memory-lock limit the room is still used, only it may be swapped.
    (void)::mlock(room, size);
    bytes = size;
    return room;
}

void SecretPages::release(char* room, std::size_t bytes) noexcept {
    (void)::munlock(room, bytes);
    (void)::munmap(room, bytes);
}

}  // namespace tarvek::core
