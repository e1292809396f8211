#pragma once
// The one way this program holds a secret it cannot keep in a Key: a master password, a request line
// or body that may carry a password or a vault, a vault's plaintext. A SecretBuffer is move-only and
// leaves nothing behind: its bytes are wiped when it is destroyed, moved over, cleared or outgrown.
// Its pages are kept out of core files (MADV_DONTDUMP) and, where the memory-lock limit allows, out of
// swap (mlock): small rooms first, so a vault's text of megabytes never takes the limit from a password.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <string_view>
#include <utility>

namespace tarvek::core {

// Zeros the bytes in a way the compiler may not drop, even when they are freed right after.
void wipe_secret(void* data, std::size_t size) noexcept;

// Zeros the stack room below the caller's frame (256 KiB): the frames a finished call used still hold
// what it computed there (a derived key, decrypted text passing through the cipher).
void wipe_stack_below() noexcept;

// Whole pages of their own for secrets, as many as the room needs: mapped apart from the heap, advised out
// of core files, and locked when the limit allows. A room of 64 KiB or more is locked only while 1 MiB of
// the limit stays free for the small ones (passwords, keys, request lines); a room left unlocked is still
// kept out of core files and wiped like the others.
struct SecretPages {
    // Room of at least `bytes`; sets `bytes` to the room's size. Throws std::bad_alloc when there is none.
    static char* allocate(std::size_t& bytes);
    // Gives back a room that allocate returned, already wiped by the caller.
    static void release(char* room, std::size_t bytes) noexcept;
};

// `Room` provides allocate and release as SecretPages does; tests give one that looks at each room
// given back.
template <class Room>
class BasicSecretBuffer {
public:
    BasicSecretBuffer() = default;
    explicit BasicSecretBuffer(std::string_view text) { append(text); }

    BasicSecretBuffer(BasicSecretBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    BasicSecretBuffer& operator=(BasicSecretBuffer&& other) noexcept {
        if (this != &other) {
            release_room();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
        }
        return *this;
    }
    BasicSecretBuffer(const BasicSecretBuffer&) = delete;
    BasicSecretBuffer& operator=(const BasicSecretBuffer&) = delete;
    ~BasicSecretBuffer() { release_room(); }

    char* data() { return data_; }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {data_, size_}; }
    std::span<std::uint8_t> bytes() { return {reinterpret_cast<std::uint8_t*>(data_), size_}; }
    char& back() { return data_[size_ - 1]; }

    // Grows the room to at least `capacity`: the contents move and the old room is wiped before it is
    // given back. Throws std::bad_alloc when there is no room; the contents then stay as they were.
    void reserve(std::size_t capacity) {
        if (capacity <= capacity_) return;
        char* larger = Room::allocate(capacity);
        const std::size_t size = size_;
        if (size > 0) std::memcpy(larger, data_, size);
        release_room();
        data_ = larger;
        size_ = size;
        capacity_ = capacity;
    }
    void append(std::string_view text) {
        if (text.empty()) return;
        make_room(text.size());
        std::memcpy(data_ + size_, text.data(), text.size());
        size_ += text.size();
    }
    void push_back(char c) {
        make_room(1);
        data_[size_++] = c;
    }
    BasicSecretBuffer& operator+=(std::string_view text) {
        append(text);
        return *this;
    }
    BasicSecretBuffer& operator+=(char c) {
        push_back(c);
        return *this;
    }
    // New bytes are zero; bytes cut off are wiped.
    void resize(std::size_t size) {
        if (size > size_) {
            make_room(size - size_);
            std::memset(data_ + size_, 0, size - size_);
        } else {
            wipe_secret(data_ + size, size_ - size);
        }
        size_ = size;
    }
    // Grows to `size` for the caller to write every new byte: unlike resize, the new bytes are not zeroed
    // first (megabytes of them), and hold what the room held, never a secret (bytes cut off are wiped).
    void resize_to_fill(std::size_t size) {
        if (size <= size_) return resize(size);
        make_room(size - size_);
        size_ = size;
    }
    void pop_back() { resize(size_ - 1); }
    // Wipes the contents and keeps the room.
    void clear() { resize(0); }

private:
    // The check inline, the growth not: writers append a few bytes at a time.
    void make_room(std::size_t more) {
        if (capacity_ - size_ >= more) [[likely]]
            return;
        grow(more);
    }
    [[gnu::noinline]] void grow(std::size_t more) {
        if (more > static_cast<std::size_t>(-1) / 2 - size_) throw std::bad_alloc();
        std::size_t wanted = size_ + more;
        if (wanted < 2 * capacity_) wanted = 2 * capacity_;
        reserve(wanted);
    }
    void release_room() noexcept {
        if (data_ == nullptr) return;
        wipe_secret(data_, size_);
        Room::release(data_, capacity_);
        data_ = nullptr;
        size_ = 0;
        capacity_ = 0;
    }

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

using SecretBuffer = BasicSecretBuffer<SecretPages>;

}  // namespace tarvek::core
