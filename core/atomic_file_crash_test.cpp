#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "core/atomic_file.h"
#include "core/random.h"
#include "core/testing/scratch_folder.h"

namespace tarvek::core {
namespace {

// Content of generation n: its number, then enough filler that a kill often lands inside the write.
std::string generation(std::uint32_t n) {
    std::string text = "generation " + std::to_string(n) + "\n";
    text.append(48 * 1024, static_cast<char>('a' + n % 26));
    return text;
}

// A random number of `bits` bits, spreading the kill moments.
std::uint32_t random_bits(unsigned bits) {
    std::uint32_t value = 0;
    random_bytes(std::span(reinterpret_cast<std::uint8_t*>(&value), sizeof value));
    return value >> (32 - bits);
}

// A child rewrites the file in a loop, telling the parent after each completed write; the parent kills it
// with SIGKILL at a random moment. Afterwards the file must hold the last reported generation or the one
// after it (written, renamed, but not yet reported), never anything torn.
TEST(WriteFileAtomicallyCrash, SigkillAtRandomMomentsLeavesOldOrNewContent) {
    testing::ScratchFolder folder;
    const auto path = folder / "vault.zvault";
    ASSERT_TRUE(write_file_atomically(path, generation(0)).has_value());
    std::uint32_t current = 0;

    constexpr int rounds = 120;
    for (int round = 0; round < rounds; ++round) {
        int pipe_fds[2];
        ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
        const std::uint32_t first = current + 1;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe_fds[0]);
            for (std::uint32_t n = first;; ++n) {
                if (!write_file_atomically(path, generation(n)).has_value()) ::_exit(2);
                if (::write(pipe_fds[1], &n, sizeof n) != sizeof n) ::_exit(3);
            }
        }
        ::close(pipe_fds[1]);

        // Wait for 0 to 3 completed writes, then let the child run a random stretch into the next one.
        std::uint32_t reported = current;
        const std::uint32_t wait_for = random_bits(2);
        for (std::uint32_t i = 0; i < wait_for; ++i) ASSERT_EQ(::read(pipe_fds[0], &reported, sizeof reported), 4);
        for (std::uint32_t spin = random_bits(21); spin > 0; --spin) asm volatile("");
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own with status " << status;
        std::uint32_t n = 0;
        while (::read(pipe_fds[0], &n, sizeof n) == sizeof n) reported = n;
        ::close(pipe_fds[0]);

        const std::string content = testing::read_text(path);
        if (content == generation(reported)) {
            current = reported;
        } else if (content == generation(reported + 1)) {
            current = reported + 1;
        } else {
            FAIL() << "round " << round << ": torn or unexpected content after generation " << reported;
        }
    }
}

}  // namespace
}  // namespace tarvek::core
