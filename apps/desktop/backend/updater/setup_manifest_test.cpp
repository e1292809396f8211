/*
 * Tests the manifest parser alone, with no network or signature: one test for the accepted
 * spellings, one table pairing each refused line with its exact error text.
 */
#include "apps/desktop/backend/updater/setup_manifest.h"

#include <gtest/gtest.h>

namespace tarvek::backend {
namespace {

// 64 digits, the hex length of a 32-byte digest.
const std::string digest(64, 'a');

TEST(SetupManifest, ReadsTheOneLine) {
    // The final line feed is optional, so both spellings must give the same manifest.
    for (const std::string& text : {"tarvek-passwords 1.2.3 10485760 " + digest + "\n", "tarvek-passwords 1.2.3 10485760 " + digest}) {
        const auto manifest = read_setup_manifest(text);
        ASSERT_TRUE(manifest.has_value()) << manifest.error();
        EXPECT_EQ(manifest->version, "1.2.3");
        EXPECT_EQ(manifest->size, 10485760u);
        EXPECT_EQ(sha256_hex(manifest->sha256), digest);
    }
    // 18446744073709551615 is 2^64 - 1, the largest size that fits. The digest's 16 + 48 digits
    // start with distinct pairs, so bytes 0 and 7 show that the first digit of a pair is the high
    // half.
    const auto largest = read_setup_manifest("tarvek-passwords v2 18446744073709551615 0123456789abcdef" + std::string(48, 'f'));
    ASSERT_TRUE(largest.has_value()) << largest.error();
    EXPECT_EQ(largest->size, 18446744073709551615u);
    EXPECT_EQ(largest->sha256[0], 0x01);
    EXPECT_EQ(largest->sha256[7], 0xef);
}

TEST(SetupManifest, RefusesAnyOtherForm) {
    const std::string form = "o manifesto não tem a forma \"tarvek-passwords VERSÃO TAMANHO SHA256\"";
    const std::string version = "a versão do manifesto não é válida";
    const std::string size = "o tamanho do manifesto não é um número válido";
    const std::string sha = "o resumo SHA-256 do manifesto não tem 64 dígitos hexadecimais minúsculos";
    // Each line breaks one rule, and the expected text shows which check catches it. A second line
    // feed or a carriage return stays in the last field, making it 65 characters, so it fails as a
    // digest. A doubled space makes five fields and fails as form. 18446744073709551616 is 2^64,
    // one more than fits.
    const std::pair<std::string, std::string> cases[] = {
        {"", form},
        {"tarvek-passwords 1.2.3 100 " + digest + "\n\n", sha},
        {"other-product 1.2.3 100 " + digest, form},
        {"tarvek-passwords 1.2.3 100", form},
        {"tarvek-passwords 1.2.3 100 " + digest + " extra", form},
        {"tarvek-passwords  1.2.3 100 " + digest, form},
        {"tarvek-passwords 1.2.3 100 " + digest + "\r\n", sha},
        {"tarvek-passwords " + std::string(65, '1') + " 100 " + digest, version},
        {"tarvek-passwords 1.2.\x01 100 " + digest, version},
        {"tarvek-passwords 1.2.3 0100 " + digest, size},
        {"tarvek-passwords 1.2.3 -100 " + digest, size},
        {"tarvek-passwords 1.2.3 10x " + digest, size},
        {"tarvek-passwords 1.2.3 18446744073709551616 " + digest, size},
        {"tarvek-passwords 1.2.3 100 " + std::string(63, 'a'), sha},
        {"tarvek-passwords 1.2.3 100 " + std::string(65, 'a'), sha},
        {"tarvek-passwords 1.2.3 100 " + std::string(64, 'A'), sha},
        {"tarvek-passwords 1.2.3 100 " + std::string(63, 'a') + "g", sha},
    };
    for (const auto& [text, error] : cases) {
        const auto manifest = read_setup_manifest(text);
        ASSERT_FALSE(manifest.has_value()) << text;
        EXPECT_EQ(manifest.error(), error) << text;
    }
}

}  // namespace
}  // namespace tarvek::backend
