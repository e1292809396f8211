#pragma once
// Room for many records at once, backed by huge pages where the kernel offers them: on a virtual
// machine every first touch of a fresh 4 KiB page is costly, and 100,000 vault items touch some
// thirteen thousand of them. The advice is a hint only; nothing depends on it being taken.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace tarvek::core {

inline constexpr std::size_t huge_page_size = std::size_t{2} * 1024 * 1024;

// Asks for huge pages under [data, data + bytes) (the whole pages inside it); ignores any refusal.
void advise_huge_pages(const void* data, std::size_t bytes);

// Whole huge pages on a huge-page boundary, at least `bytes` of them, advised for huge pages: room
// that starts or ends inside a huge page would be served in 4 KiB pages there. Null when the system
// has no room. Released only by release_huge_page_room.
void* allocate_huge_page_room(std::size_t bytes);
void release_huge_page_room(void* room);

// An allocator whose arrays of a huge page or more are whole huge pages of their own (smaller ones come
// from the heap), for the containers that grow to many megabytes, such as a vault's items.
template <class T>
struct HugePageAllocator {
    using value_type = T;

    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n < huge_page_size / sizeof(T)) return std::allocator<T>{}.allocate(n);
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        void* room = allocate_huge_page_room(n * sizeof(T));
        if (room == nullptr) throw std::bad_alloc();
        return static_cast<T*>(room);
    }
    void deallocate(T* data, std::size_t n) noexcept {
        if (n < huge_page_size / sizeof(T)) return std::allocator<T>{}.deallocate(data, n);
        release_huge_page_room(data);
    }

    template <class U>
    friend bool operator==(const HugePageAllocator&, const HugePageAllocator<U>&) noexcept {
        return true;
    }
};

// Reserves room in a vector or string for `more` elements beyond the current ones, and advises huge
// pages for that room before its first touch (a HugePageAllocator's room already is).
template <class Values>
void reserve_more(Values& values, std::size_t more) {
    using T = typename Values::value_type;
    values.reserve(values.size() + more);
    if constexpr (!std::is_base_of_v<HugePageAllocator<T>, typename Values::allocator_type>)
        advise_huge_pages(values.data() + values.size(), (values.capacity() - values.size()) * sizeof(T));
}

}  // namespace tarvek::core
