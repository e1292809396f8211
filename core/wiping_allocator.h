#pragma once
// A container that grows moves its elements to a larger room and gives the old one back, and the
// elements moved out of are not empty there: a std::string keeps a short text (up to 15 bytes) inside
// itself, and moving it leaves those bytes in place. For a vault's items that is a short password.

#include <cstddef>
#include <memory>

#include "core/secret_buffer.h"

namespace tarvek::core {

// `Base` with every room zeroed before it is given back.
template <class T, class Base = std::allocator<T>>
struct WipingAllocator : Base {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = WipingAllocator<U, typename std::allocator_traits<Base>::template rebind_alloc<U>>;
    };

    WipingAllocator() = default;
    template <class U, class B>
    WipingAllocator(const WipingAllocator<U, B>& other) noexcept : Base(static_cast<const B&>(other)) {}

    void deallocate(T* data, std::size_t n) noexcept {
        wipe_secret(data, n * sizeof(T));
        Base::deallocate(data, n);
    }
};

}  // namespace tarvek::core
