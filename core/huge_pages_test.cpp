#include "core/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarvek::core {
namespace {

using Texts = std::vector<std::string, HugePageAllocator<std::string>>;

std::uintptr_t address(const void* data) { return reinterpret_cast<std::uintptr_t>(data); }

// Arrays of a huge page or more start on a huge-page boundary, so none of their room is left to 4 KiB
// pages; smaller ones come from the heap. Growing across the boundary and back keeps every element.
TEST(HugePageAllocator, GivesLargeArraysWholeHugePages) {
    const std::size_t large = huge_page_size / sizeof(std::string) + 1;
    Texts texts;
    for (std::size_t i = 0; i < large; ++i) texts.push_back(std::to_string(i) + std::string(20, 'x'));
    EXPECT_EQ(address(texts.data()) % huge_page_size, 0u);
    for (std::size_t i = 0; i < large; i += 997) EXPECT_EQ(texts[i], std::to_string(i) + std::string(20, 'x'));

    const Texts copy = texts;
    EXPECT_EQ(copy, texts);
    EXPECT_EQ(address(copy.data()) % huge_page_size, 0u);

    texts.resize(3);
    texts.shrink_to_fit();
    EXPECT_EQ(texts, (Texts{"0" + std::string(20, 'x'), "1" + std::string(20, 'x'), "2" + std::string(20, 'x')}));
}

TEST(HugePageAllocator, RefusesAnArrayLargerThanMemory) {
    HugePageAllocator<std::string> allocator;
    EXPECT_THROW((void)allocator.allocate(static_cast<std::size_t>(-1) / sizeof(std::string) + 1), std::bad_array_new_length);
    EXPECT_THROW((void)allocator.allocate(static_cast<std::size_t>(-1) / sizeof(std::string)), std::bad_alloc);
}

}  // namespace
}  // namespace tarvek::core
