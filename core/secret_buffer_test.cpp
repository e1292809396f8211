#include "core/secret_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/huge_pages.h"

namespace tarvek::core {
namespace {

// Rooms from the heap that are checked when given back: every byte must be zero by then. The rooms are
// kept (not freed) so a test can also look at them afterwards.
struct WatchedRoom {
    struct Given {
        char* room;
        std::size_t bytes;
        bool wiped;
    };
    static inline std::vector<Given> given_back;
    static inline std::vector<char*> all;

    static char* allocate(std::size_t& bytes) {
        char* room = static_cast<char*>(std::malloc(bytes));
        if (room == nullptr) throw std::bad_alloc();
        std::fill(room, room + bytes, '\x5a');  // not zero, so only a wipe zeroes it
        all.push_back(room);
        return room;
    }
    static void release(char* room, std::size_t bytes) noexcept {
        given_back.push_back({room, bytes, std::all_of(room, room + bytes, [](char c) { return c == 0 || c == '\x5a'; }) &&
                                               std::string_view(room, bytes).find("segredo") == std::string_view::npos});
    }
    static void reset() {
        for (char* room : all) std::free(room);
        all.clear();
        given_back.clear();
    }
};

using WatchedBuffer = BasicSecretBuffer<WatchedRoom>;

class SecretBufferTest : public ::testing::Test {
protected:
    void SetUp() override { WatchedRoom::reset(); }
    void TearDown() override { WatchedRoom::reset(); }
};

bool holds(const char* room, std::size_t bytes, std::string_view text) {
    return std::string_view(room, bytes).find(text) != std::string_view::npos;
}

TEST_F(SecretBufferTest, DestructionWipesTheRoom) {
    char* room = nullptr;
    {
        WatchedBuffer buffer("segredo-1");
        room = buffer.data();
        ASSERT_EQ(buffer.view(), "segredo-1");
    }
    ASSERT_EQ(WatchedRoom::given_back.size(), 1u);
    EXPECT_EQ(WatchedRoom::given_back[0].room, room);
    EXPECT_TRUE(WatchedRoom::given_back[0].wiped);
    EXPECT_FALSE(holds(room, 9, "segredo"));
}

TEST_F(SecretBufferTest, GrowthWipesEachOutgrownRoom) {
    WatchedBuffer buffer;
    std::string expected;
    for (int i = 0; i < 200; ++i) {
        const std::string part = "segredo-" + std::to_string(i) + ";";
        buffer += part;
        expected += part;
    }
    EXPECT_EQ(buffer.view(), expected);
    ASSERT_GE(WatchedRoom::given_back.size(), 3u);
    for (const auto& given : WatchedRoom::given_back) {
        EXPECT_TRUE(given.wiped);
        EXPECT_FALSE(holds(given.room, given.bytes, "segredo"));
    }
    const std::size_t before = WatchedRoom::given_back.size();
    buffer.reserve(buffer.capacity() * 4);  // explicit growth too
    ASSERT_EQ(WatchedRoom::given_back.size(), before + 1);
    EXPECT_TRUE(WatchedRoom::given_back.back().wiped);
    EXPECT_EQ(buffer.view(), expected);
}

TEST_F(SecretBufferTest, MoveLeavesTheSourceEmptyAndMoveAssignmentWipesTheTargetsOldRoom) {
    WatchedBuffer first("segredo-a");
    const char* room = first.data();
    WatchedBuffer second(std::move(first));
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(first.data(), nullptr);
    EXPECT_EQ(second.data(), room);  // the bytes changed owner, no copy made
    EXPECT_TRUE(WatchedRoom::given_back.empty());

    WatchedBuffer third("segredo-b");
    char* old_room = third.data();
    third = std::move(second);
    EXPECT_EQ(third.view(), "segredo-a");
    ASSERT_EQ(WatchedRoom::given_back.size(), 1u);
    EXPECT_EQ(WatchedRoom::given_back[0].room, old_room);
    EXPECT_TRUE(WatchedRoom::given_back[0].wiped);
}

TEST_F(SecretBufferTest, ClearAndShrinkingWipeTheBytesCutOff) {
    WatchedBuffer buffer("aberto:segredo");
    buffer.resize(7);
    EXPECT_EQ(buffer.view(), "aberto:");
    EXPECT_FALSE(holds(buffer.data(), buffer.capacity(), "segredo"));
    buffer.clear();
    EXPECT_TRUE(buffer.empty());
    EXPECT_FALSE(holds(buffer.data(), buffer.capacity(), "aberto"));
    buffer.resize(3);
    EXPECT_EQ(buffer.view(), std::string_view("\0\0\0", 3));
    // Grown again to be filled, the bytes it gets back were wiped.
    buffer.resize_to_fill(14);
    EXPECT_EQ(buffer.size(), 14u);
    EXPECT_FALSE(holds(buffer.data(), buffer.size(), "segredo"));
    buffer.resize_to_fill(2);
    EXPECT_EQ(buffer.view(), std::string_view("\0\0", 2));
}

TEST(SecretPages, RoomsAreWholePagesKeptOutOfCoreFiles) {
    for (const std::size_t wanted : {std::size_t{1}, std::size_t{5000}, huge_page_size + 1}) {
        std::size_t bytes = wanted;
        char* room = SecretPages::allocate(bytes);
        ASSERT_NE(room, nullptr);
        EXPECT_GE(bytes, wanted);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(room) % 4096, 0u);
        // /proc/self/smaps names the advice as "dd" in the VmFlags of the mapping that holds the room.
        std::ifstream smaps("/proc/self/smaps");
        const auto at = reinterpret_cast<std::uintptr_t>(room);
        bool found = false, dont_dump = false;
        for (std::string line; std::getline(smaps, line);) {
            unsigned long begin = 0, end = 0;
            if (std::sscanf(line.c_str(), "%lx-%lx ", &begin, &end) == 2 && line.find(':') > line.find(' '))
                found = begin <= at && at < end;
            if (found && line.rfind("VmFlags:", 0) == 0) {
                dont_dump = line.find(" dd") != std::string::npos;
                break;
            }
        }
        EXPECT_TRUE(found) << wanted;
        EXPECT_TRUE(dont_dump) << wanted;
        wipe_secret(room, bytes);
        SecretPages::release(room, bytes);
    }
}

TEST(SecretPages, ABufferWorksAcrossTheHugePageSize) {
    SecretBuffer buffer;
    std::string expected;
    while (expected.size() < 3 * huge_page_size) {
        const std::string part(100'000, static_cast<char>('a' + expected.size() % 26));
        buffer.append(part);
        expected += part;
    }
    EXPECT_EQ(buffer.view(), expected);
    SecretBuffer moved = std::move(buffer);
    EXPECT_EQ(moved.size(), expected.size());
}

}  // namespace
}  // namespace tarvek::core
