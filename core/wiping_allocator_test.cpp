#include "core/wiping_allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace tarvek::core {
namespace {

// What the rooms given back held at that moment.
struct GivenBack {
    int rooms = 0;
    int holding_a_text = 0;  // rooms in which a short text was still readable
    int not_zero = 0;        // rooms with any byte left
};
GivenBack given_back;

template <class T>
struct WatchingAllocator {
    using value_type = T;
    WatchingAllocator() = default;
    template <class U>
    WatchingAllocator(const WatchingAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
    void deallocate(T* data, std::size_t n) noexcept {
        const std::string_view room(reinterpret_cast<const char*>(data), n * sizeof(T));
        ++given_back.rooms;
        // A moved-from string zeroes its first byte only.
        if (room.find("urta-") != std::string_view::npos) ++given_back.holding_a_text;
        if (std::ranges::any_of(room, [](char c) { return c != 0; })) ++given_back.not_zero;
        std::allocator<T>{}.deallocate(data, n);
    }
    template <class U>
    friend bool operator==(const WatchingAllocator&, const WatchingAllocator<U>&) noexcept {
        return true;
    }
};

// Short texts live inside their std::string: growing moves them and leaves their bytes in the old room.
template <class Allocator>
GivenBack grow_with_short_texts() {
    given_back = {};
    {
        std::vector<std::string, Allocator> texts;
        for (int i = 0; i < 100; ++i) texts.push_back("curta-" + std::to_string(i));  // at most 15 bytes
        EXPECT_EQ(texts[99], "curta-99");
    }
    return given_back;
}

TEST(WipingAllocator, LeavesNothingInTheRoomsAGrowingVectorGivesBack) {
    const GivenBack plain = grow_with_short_texts<WatchingAllocator<std::string>>();
    EXPECT_GT(plain.holding_a_text, 0) << "without the wipe, a moved short text stays in the old room";

    const GivenBack wiped = grow_with_short_texts<WipingAllocator<std::string, WatchingAllocator<std::string>>>();
    EXPECT_GT(wiped.rooms, 5);  // it grew many times, and gave the last room back at the end
    EXPECT_EQ(wiped.holding_a_text, 0);
    EXPECT_EQ(wiped.not_zero, 0);
}

}  // namespace
}  // namespace tarvek::core
