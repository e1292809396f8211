/*
 * Tests the signature check from two sides: one test signs with the openssl program and feeds its
 * output files to verify_update_signature, the other signs with an in-process test key and changes
 * one input at a time. The first needs a shell with openssl, tail and base64 available.
 */
#include "apps/desktop/backend/updater/update_signature.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "core/testing/scratch_folder.h"
#include "apps/desktop/backend/updater/testing/test_signing_key.h"

namespace tarvek::backend {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The maker signs with the openssl program, as the README says; the updater must accept that form.
TEST(UpdateSignature, AcceptsWhatTheOpensslProgramSigns) {
    core::testing::ScratchFolder dir;
    // The single quotes keep a folder path that contains blanks as one word for the shell.
    const auto p = [&](const char* name) {
        std::string quoted = "'";
        quoted += (dir.path() / name).string();
        quoted += "'";
        return quoted;
    };
    std::ofstream(dir.path() / "setup", std::ios::binary) << "the new program";
    // The DER form of an Ed25519 public key is a 12-byte header followed by the 32 raw bytes, so
    // tail -c 32 leaves the bare key for base64. With -rawin, pkeyutl signs the message itself and
    // not a digest computed beforehand.
    const std::string commands = "openssl genpkey -algorithm ed25519 -out " + p("key.pem") +
                                 " && openssl pkey -in " + p("key.pem") + " -pubout -outform DER | tail -c 32 | base64 > " +
                                 p("public") + " && openssl pkeyutl -sign -rawin -inkey " + p("key.pem") + " -in " +
                                 p("setup") + " -out " + p("setup.sig");
    ASSERT_EQ(std::system(commands.c_str()), 0);
    // base64 ends its output with a line break; the loop below strips it, leaving the 44
    // characters that encode 32 bytes.
    std::string public_key = read_file(dir.path() / "public");
    while (!public_key.empty() && public_key.back() == '\n') public_key.pop_back();

    const auto signature = bytes_of(read_file(dir.path() / "setup.sig"));
    EXPECT_TRUE(verify_update_signature(bytes_of("the new program"), signature, public_key));
    EXPECT_FALSE(verify_update_signature(bytes_of("the new program!"), signature, public_key));
}

TEST(UpdateSignature, RefusesWhatDoesNotVerify) {
    const testing::TestSigningKey key;
    const auto file = bytes_of("program");
    const auto good = bytes_of(key.sign("program"));
    auto flipped = good;
    // A single changed bit keeps the length at 64, so this copy passes the size check and is
    // refused by the verification itself. The longer copy, at 65 bytes, already stops at the size
    // check.
    flipped[10] ^= 1;
    auto longer = good;
    longer.push_back(0);
    EXPECT_TRUE(verify_update_signature(file, good, key.public_key_base64()));
    EXPECT_FALSE(verify_update_signature(file, flipped, key.public_key_base64()));
    EXPECT_FALSE(verify_update_signature(file, longer, key.public_key_base64()));
    EXPECT_FALSE(verify_update_signature(file, {}, key.public_key_base64()));
    EXPECT_FALSE(verify_update_signature(file, good, testing::TestSigningKey().public_key_base64()));
    EXPECT_FALSE(verify_update_signature(file, good, ""));
    EXPECT_FALSE(verify_update_signature(file, good, "bm90IGEga2V5"));
}

}  // namespace
}  // namespace tarvek::backend
