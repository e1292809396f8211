/*
 * Checks that a vault written as JSON reads back the same, both from the text and from an already
 * parsed nlohmann value. The round-trip tests share one vault full of edge-case values and compare
 * whole vaults, so a field lost on either side shows up as an inequality. Ill-formed UTF-8 cannot
 * survive the trip, so its test compares single fields instead. The VaultToJson tests compare
 * against literal output, which catches a change that writer and reader make together and a round
 * trip would miss.
 */
#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "core/models/vault_json.h"

namespace tarvek::core {
namespace {

// The result is unwrapped unchecked, so the text must be a valid UUID.
Uuid id_of(std::string_view text) { return parse_uuid(text).value(); }

// Category and data are set independently, so a caller can build an item whose two disagree.
// Favorite, notes and tags keep their defaults.
VaultItem item(std::string title, ItemCategory category, VaultFolder folder, ItemData data) {
    VaultItem out;
    out.id = id_of("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    out.title = std::move(title);
    out.category = category;
    out.folder = std::move(folder);
    out.data = std::move(data);
    out.created_at = DateTime{1'714'564'800, 0};
    // The nanoseconds differ from created_at, so swapping the two times in writer or reader would
    // be noticed.
    out.updated_at = DateTime{1'714'564'800, 123'456'789};
    return out;
}

// One item of every payload kind, with optional fields both set and unset, and awkward texts.
Vault every_kind_vault() {
    Vault vault;
    vault.id = id_of("00000000-0000-0000-0000-000000000000");
    // Mixes characters JSON must escape (quote, newline, backslash, control byte) with multi-byte
    // UTF-8. The space after \x01 ends the hex escape; without it the following "a" would be taken
    // as another hex digit.
    vault.name = "Cofre \"pessoal\"\n\\ \x01 ação 😀 /";
    vault.version = std::numeric_limits<std::uint32_t>::max();
    vault.created_at = DateTime{0, 500'000'000};
    vault.updated_at = DateTime{253'402'300'799, 999'999'999};  // 9999-12-31T23:59:59.999999999Z
    // The custom folder "Work" sits beside the built-in work folder to prove the two stay
    // distinct. The file size of 18446744073709551615 would be rounded if it ever passed through a
    // double. The last item pairs the login category with a Wi-Fi payload, so neither may be
    // derived from the other.
    vault.items = {
        item("login", ItemCategory::login, VaultFolder::builtin(FolderKind::work),
             LoginPayload{"user@example.com", "p\"w\\d", "https://example.com/login", "JBSWY3DPEHPK3PXP"}),
        item("wifi", ItemCategory::wifi, VaultFolder::custom("Work"), WifiPayload{"Casa", "senha", "WPA2", true}),
        item("card", ItemCategory::credit_card, VaultFolder::builtin(FolderKind::finance),
             CreditCardPayload{"A B", "4111111111111111", "12", "2030", "123", "Visa", std::nullopt}),
        item("doc", ItemCategory::personal_document, VaultFolder::custom(""),
             PersonalDocumentPayload{"CPF", "000.000.000-00", "Fulano", "SSP", std::nullopt, "2030-01-01"}),
        item("note", ItemCategory::secure_note, VaultFolder::builtin(FolderKind::family), SecureNotePayload{""}),
        item("address", ItemCategory::address, VaultFolder::builtin(FolderKind::personal),
             AddressPayload{"R", "Rua A", "10", std::nullopt, "Centro", "SP", "SP", "01000-000", "Brasil", "+55 11"}),
        item("passkey", ItemCategory::passkey, VaultFolder::builtin(FolderKind::personal),
             PasskeyPayload{"example.com", "u", "cred", "platform", "ontem"}),
        item("file", ItemCategory::secure_file, VaultFolder::builtin(FolderKind::personal),
             SecureFilePayload{"a.bin", std::numeric_limits<std::uint64_t>::max(), "application/octet-stream", "abc", std::nullopt}),
        item("mismatch", ItemCategory::login, VaultFolder::builtin(FolderKind::personal), WifiPayload{"s", "", "", false}),
    };
    vault.items[0].favorite = true;
    // An empty note is not an absent one: this must come back as "" and not as null.
    vault.items[0].notes = "";
    vault.items[1].notes = "linha 1\r\nlinha 2\t";
    // Tags are an ordered list, so the duplicate, the empty entry and the unsorted order must all
    // survive.
    vault.items[1].tags = {"b", "", "b", "a"};
    return vault;
}

TEST(VaultRoundTrip, TextReaderGivesBackEveryPayloadKind) {
    const Vault vault = every_kind_vault();
    const std::string text = vault_to_json(vault);
    auto back = parse_vault_json(text);
    ASSERT_TRUE(back) << json_error_text(back.error());
    EXPECT_EQ(*back, vault);
    // Writing the reread vault must reproduce the text byte for byte.
    EXPECT_EQ(vault_to_json(*back), text);
}

TEST(VaultRoundTrip, ValueReaderGivesBackEveryPayloadKind) {
    const Vault vault = every_kind_vault();
    // nlohmann::json keeps object keys sorted, so this reader meets the members in another order
    // than they were written.
    auto back = vault_from_json_value(nlohmann::json::parse(vault_to_json(vault)));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, vault);
}

TEST(VaultRoundTrip, InvalidUtf8IsWrittenAsReplacementAndReadsBack) {
    Vault vault = every_kind_vault();
    // 0xff can never occur in UTF-8 and 0xc3 is a lead byte with nothing after it, so each becomes
    // its own U+FFFD.
    vault.name = "a\xff\xc3";
    // These three bytes would encode the surrogate U+D800, which UTF-8 forbids; each byte is
    // replaced separately, giving three U+FFFD.
    vault.items[0].tags = {"\xed\xa0\x80"};
    auto back = parse_vault_json(vault_to_json(vault));
    ASSERT_TRUE(back) << json_error_text(back.error());
    EXPECT_EQ(back->name, "a\uFFFD\uFFFD");
    EXPECT_EQ(back->items[0].tags[0], "\uFFFD\uFFFD\uFFFD");
}

TEST(VaultToJson, WritesCompactKeysInDeclarationOrder) {
    Vault vault;
    // Given in upper case, expected in lower case. The version is left unset and is expected as 1.
    vault.id = id_of("6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    vault.name = "V";
    vault.created_at = DateTime{1'714'564'800, 0};
    // The expected fractions show three widths: none for 0 ns, .500 for 500,000,000 ns and nine
    // digits for 123,456,789 ns.
    vault.updated_at = DateTime{1'714'564'800, 500'000'000};
    vault.items = {item("T", ItemCategory::login, VaultFolder::custom("Bank"), LoginPayload{"u", "p", "x", std::nullopt})};
    EXPECT_EQ(vault_to_json(vault),
              R"({"id":"6ba7b810-9dad-11d1-80b4-00c04fd430c8","name":"V","version":1,"items":[)"
              R"({"id":"6ba7b810-9dad-11d1-80b4-00c04fd430c8","title":"T","category":"Login","folder":{"Custom":"Bank"},)"
              R"("favorite":false,"notes":null,"tags":[],"data":{"Login":{"username":"u","password":"p","url":"x","totp_secret":null}},)"
              R"("created_at":"2024-05-01T12:00:00Z","updated_at":"2024-05-01T12:00:00.123456789Z"}],)"
              R"("created_at":"2024-05-01T12:00:00Z","updated_at":"2024-05-01T12:00:00.500Z"})");
}

TEST(VaultToJson, ArrayFormIsWrittenBackAsObjects) {
    // Members are matched by position here, in the order the object form writes its keys; the
    // payload ["c"] likewise fills content.
    const std::string array_item = R"(["6ba7b810-9dad-11d1-80b4-00c04fd430c8","T","SecureNote","Work",true,null,["x"],)"
                                   R"({"SecureNote":["c"]},"2024-05-01T12:00:00Z","2024-05-01T12:00:00.120Z"])";
    const std::string text = R"(["6ba7b810-9dad-11d1-80b4-00c04fd430c8","V",1,[)" + array_item +
                             R"(],"2024-05-01T12:00:00Z","2024-05-01T12:00:00Z"])";
    auto vault = parse_vault_json(text);
    ASSERT_TRUE(vault) << json_error_text(vault.error());
    EXPECT_EQ(vault_to_json(*vault),
              R"({"id":"6ba7b810-9dad-11d1-80b4-00c04fd430c8","name":"V","version":1,"items":[)"
              R"({"id":"6ba7b810-9dad-11d1-80b4-00c04fd430c8","title":"T","category":"SecureNote","folder":"Work",)"
              R"("favorite":true,"notes":null,"tags":["x"],"data":{"SecureNote":{"content":"c"}},)"
              R"("created_at":"2024-05-01T12:00:00Z","updated_at":"2024-05-01T12:00:00.120Z"}],)"
              R"("created_at":"2024-05-01T12:00:00Z","updated_at":"2024-05-01T12:00:00Z"})");
}

}  // namespace
}  // namespace tarvek::core
