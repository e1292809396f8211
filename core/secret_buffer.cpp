#include "core/secret_buffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvek::core {

namespace {

// From this size a room is locked only while it leaves kept_for_small_rooms of the lock limit unlocked:
// a vault's text of megabytes must not take what the master password, a key or a request line needs.
constexpr std::size_t large_room = 64 * 1024;
constexpr std::size_t kept_for_small_rooms = 1024 * 1024;
constexpr int cap_ipc_lock = 14;

std::size_t page_size() {
    static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

// The number after `key` on its line of text ("VmLck:   1234 kB", "CapEff:\t00000000a80425fb").
std::optional<std::uint64_t> field(std::string_view text, std::string_view key, int base) {
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t from = at + key.size();
    while (from < text.size() && (text[from] == ' ' || text[from] == '\t')) ++from;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + from, text.data() + text.size(), value, base);
    if (error != std::errc{}) return std::nullopt;
    return value;
}

// What the kernel says of this process's locked memory: how much is locked, and whether it may lock past
// the limit (CAP_IPC_LOCK). Nothing when /proc cannot be read.
struct LockedMemory {
    std::size_t bytes = 0;
    bool unlimited = false;
};
std::optional<LockedMemory> locked_memory() {
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char text[8192];
    std::size_t size = 0;
    for (ssize_t got = 0; size < sizeof text && (got = ::read(fd, text + size, sizeof text - size)) > 0;)
        size += static_cast<std::size_t>(got);
    ::close(fd);
    const std::string_view status(text, size);
    const auto locked_kib = field(status, "\nVmLck:", 10);
    const auto capabilities = field(status, "\nCapEff:", 16);
    if (!locked_kib || !capabilities) return std::nullopt;
    return LockedMemory{.bytes = *locked_kib * 1024, .unlimited = ((*capabilities >> cap_ipc_lock) & 1) != 0};
}

// Small rooms are always tried; a large one only when the limit leaves room for it and the small ones.
bool worth_locking(std::size_t bytes) {
    if (bytes < large_room) return true;
    rlimit limit{};
    if (::getrlimit(RLIMIT_MEMLOCK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    const auto locked = locked_memory();
    if (!locked || locked->unlimited) return true;
    return locked->bytes + bytes + kept_for_small_rooms <= limit.rlim_cur;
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
    const std::size_t size = (bytes + page_size() - 1) / page_size() * page_size();
    if (size < bytes) throw std::bad_alloc();
    void* room = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED) throw std::bad_alloc();
    (void)::madvise(room, size, MADV_DONTDUMP);
    // Over the limit the room is still used, only it may be swapped.
    if (worth_locking(size)) (void)::mlock(room, size);
    bytes = size;
    return static_cast<char*>(room);
}

void SecretPages::release(char* room, std::size_t bytes) noexcept {
    (void)::munlock(room, bytes);
    (void)::munmap(room, bytes);
}

}  // namespace tarvek::core
