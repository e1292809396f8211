/*
 * Compares the encoders' output with exact texts, byte for byte, because the page reads some
 * answers by position and a change in spacing or order would show here. A second test checks the
 * side effect of vault_answer on its argument.
 */
#include "apps/desktop/backend/command_answers.h"

#include <limits>

#include <gtest/gtest.h>

#include "core/models/vault_json.h"
#include "core/testing/sample_vault.h"

namespace tarvek::backend {
namespace {

// Both texts are made while the table is built; name only labels a failing row.
struct AnswerRow {
    const char* name;
    std::string answer;
    std::string expected;
};

// The answers the dispatcher's own table leaves unpinned: a vault inside an array, a paired phone,
// the edges of counts and texts.
TEST(CommandAnswers, EncodeExactly) {
    // The expected texts embed vault_to_json's output for this same vault, so the rows pin what
    // surrounds a vault and not the vault's own format.
    const core::Vault vault = core::testing::sample_vault("Casa");
    // The largest count is 2^64 - 1, which a detour through a signed or floating type would
    // garble. The code "000123" has to stay a string to keep its zeros.
    const AnswerRow rows[] = {
        {"import_with_vault", std::string(import_answer({.added = 2, .vault = vault}).view()), "[2," + core::vault_to_json(vault) + "]"},
        {"import_nothing_added", std::string(import_answer({.added = 0, .vault = core::Vault{}}).view()),
         "[0," + core::vault_to_json(core::Vault{}) + "]"},
        {"device_paired", device_answer(PairedDeviceInfo{.device_id = "d", .device_name = "Celular \"1\"", .paired_at = 9}),
         R"({"device_id":"d","device_name":"Celular \"1\"","paired_at":9})"},
        {"device_none", device_answer(std::nullopt), "null"},
        {"count_zero", count_answer(0u), "0"},
        {"count_largest", count_answer(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {"text_escaped", text_answer("a\"b\\c\n\x01/é"), R"("a\"b\\c\n\u0001/é")"},
        {"text_empty", text_answer(""), R"("")"},
        {"bool_true", bool_answer(true), "true"},
        {"null", null_answer(), "null"},
        {"totp_leading_zeros", totp_answer({.code = "000123", .seconds_left = 30}), R"(["000123",30])"},
        {"hibp_parts", hibp_hashes_answer({.prefix = "ABCDE", .suffix = "F"}), R"(["ABCDE","F"])"},
        {"status_with_vault",
         ConnectStatus{.session_id = "s", .mode = "pair", .approved = false, .unlocked = true, .expired = true,
                       .vault = vault}
             .to_json(),
         R"({"session_id":"s","mode":"pair","approved":false,"unlocked":true,"expired":true,"vault":)" +
             core::vault_to_json(vault) + "}"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.answer, row.expected) << row.name;
}

TEST(CommandAnswers, VaultAnswerWipesTheVaultItWrote) {
    core::Vault vault = core::testing::sample_vault("Casa");
    // This must be taken before vault_answer runs, since afterwards the vault holds no readable
    // text.
    const std::string expected = core::vault_to_json(vault);
    EXPECT_EQ(vault_answer(vault).view(), expected);
    // Wiping overwrites the characters and keeps the length: the four letters of "Casa" become
    // four zero bytes.
    EXPECT_EQ(vault.name, std::string(4, '\0'));
}

}  // namespace
}  // namespace tarvek::backend
