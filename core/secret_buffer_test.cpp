#include "core/secret_buffer.h"

#include <linux/capability.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// The flags of the mapping that holds `at`, as /proc/self/smaps names them ("dd": not in core files,
// "lo": locked); empty when no mapping holds it.
std::string mapping_flags(const void* at) {
    std::ifstream smaps("/proc/self/smaps");
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    bool found = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long begin = 0, end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &begin, &end) == 2 && line.find(':') > line.find(' '))
            found = begin <= address && address < end;
        if (found && line.rfind("VmFlags:", 0) == 0) return line.substr(8) + " ";
    }
    return "";
}

bool has_flag(const void* at, std::string_view flag) {
    return mapping_flags(at).find(" " + std::string(flag) + " ") != std::string::npos;
}

constexpr std::size_t mib = 1024 * 1024;

TEST(SecretPages, RoomsAreWholePagesOfTheirOwnSizeKeptOutOfCoreFiles) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    for (const std::size_t wanted : {std::size_t{1}, std::size_t{5000}, std::size_t{600 * 1024 + 1}, 2 * mib + 1}) {
        std::size_t bytes = wanted;
        char* room = SecretPages::allocate(bytes);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(bytes, (wanted + page - 1) / page * page) << wanted;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(room) % page, 0u);
        EXPECT_FALSE(mapping_flags(room).empty()) << wanted;
        EXPECT_TRUE(has_flag(room, "dd")) << wanted;
        wipe_secret(room, bytes);
        SecretPages::release(room, bytes);
    }
}

TEST(SecretPages, ABufferWorksAcrossManyMegabytes) {
    SecretBuffer buffer;
    std::string expected;
    while (expected.size() < 6 * mib) {
        const std::string part(100'000, static_cast<char>('a' + expected.size() % 26));
        buffer.append(part);
        expected += part;
    }
    EXPECT_EQ(buffer.view(), expected);
    SecretBuffer moved = std::move(buffer);
    EXPECT_EQ(moved.size(), expected.size());
}

// Takes CAP_IPC_LOCK away from this process, so the lock limit holds for it as for an ordinary user.
bool drop_lock_capability() {
    __user_cap_header_struct header{.version = _LINUX_CAPABILITY_VERSION_3, .pid = 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    data[0].effective &= ~(1u << CAP_IPC_LOCK);
    data[0].permitted &= ~(1u << CAP_IPC_LOCK);
    return ::syscall(SYS_capset, &header, data) == 0;
}

// What the lock limit of an ordinary user (8 MiB) gives, as failures; empty when all hold.
std::string locking_under_the_limit() {
    std::string failures;
    const auto check = [&failures](bool holds, const std::string& what) {
        if (!holds) failures += what + "\n";
    };
    const rlimit limit{.rlim_cur = 8 * mib, .rlim_max = 8 * mib};
    if (!drop_lock_capability() || ::setrlimit(RLIMIT_MEMLOCK, &limit) != 0) return "cannot lower the lock limit";
    std::vector<SecretBuffer> held;
    const auto make = [&held](std::size_t bytes) {
        held.emplace_back().reserve(bytes);
        return static_cast<const void*>(held.back().data());
    };
    // Four rooms of 600 KB, as a large save's texts are, and a master password's room after them.
    for (int i = 0; i < 4; ++i) check(has_flag(make(600'000), "lo"), "a 600 KB room is not locked");
    check(has_flag(make(64), "lo"), "a 64-byte room after four 600 KB ones is not locked");
    // A text larger than the limit is used unlocked, still out of core files, and takes nothing from the others.
    const void* text = make(20 * mib);
    check(!has_flag(text, "lo"), "a 20 MiB room is locked over an 8 MiB limit");
    check(has_flag(text, "dd"), "an unlocked room is in core files");
    check(has_flag(make(64), "lo"), "a 64-byte room after a 20 MiB one is not locked");
    // Large rooms stop short of the limit; small ones then still get what is kept for them.
    for (int i = 0; i < 8; ++i) (void)make(mib);
    for (int i = 0; i < 200; ++i) check(has_flag(make(4096), "lo"), "a small room after the large ones is not locked");
    return failures;
}

TEST(SecretPages, SmallRoomsAreLockedBeforeLargeOnesUnderTheLockLimit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' interceptors make mlock do nothing";
#endif
    EXPECT_EXIT(
        {
            const std::string failures = locking_under_the_limit();
            std::fputs(failures.c_str(), stderr);
            std::exit(failures.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tarvek::core
