/*
 * Holds the threaded reading of a vault's text to the plain one: core::parse_vault_json gives the
 * expected vault or error, and read_vault_text must agree. Each case starts from a large generated
 * vault, usually with one edit aimed at the places where the text is cut. The text is read twice,
 * once from a plain view and once from the secret room it stands in, where the room itself may
 * become the JSON.
 */
#include "apps/desktop/backend/vault_text_reading.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/models/vault_json.h"
#include "core/testing/case_name.h"
#include "core/testing/sample_vault.h"

namespace tarvek::backend {
namespace {

// Large enough to be read in runs.
const std::string& written_text() {
    // Generated on first use and shared by the cases; the helpers below take their text by value,
    // so an edit never reaches this copy.
    static const std::string text = core::vault_to_json(core::testing::sample_vault("Grande", 1500));
    return text;
}

std::string replaced_once(std::string text, std::string_view from, std::string_view to, std::size_t skip = 0) {
    std::size_t at = text.find(from);
    // `skip` passes over that many earlier matches: 900 edits the 901st.
    for (std::size_t i = 0; i < skip && at != std::string::npos; ++i) at = text.find(from, at + 1);
    // This short text fails the size assertion in the test, which prints it, so an edit that no
    // longer matches cannot pass unnoticed.
    if (at == std::string::npos) return "replaced_once: not found";
    return text.replace(at, from.size(), to);
}

std::string replaced_all(std::string text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// An unknown member of the 750th item, which the readers skip, `depth` arrays deep.
std::string nested_in_an_item(std::size_t depth) {
    // The arrays already stand inside the vault's object, its items array and the item's object,
    // so a depth of 124 nests 127 levels in all and 125 nests 128.
    return replaced_once(written_text(), R"("title":"Conta 750")",
                         R"("extra":)" + std::string(depth, '[') + std::string(depth, ']') + R"(,"title":"Conta 750")");
}

struct TextCase {
    const char* name;
    // A function, so that a large text is built only when its case runs, not when the table is.
    std::function<std::string()> text;
};

// Texts the cut into runs may get wrong: each must read exactly as the whole text reads.
const TextCase text_cases[] = {
    {"AsWritten", [] { return written_text(); }},
    {"WhiteSpaceBetweenItems", [] { return replaced_all(written_text(), R"(},{"id":")", "},\n  {\"id\":\""); }},
    {"ObjectsWithAnIdInsideAnItem",
     [] { return replaced_once(written_text(), R"("title":"Conta 700")", R"("x":[{"id":"a"},{"id":"b"}],"title":"Conta 700")"); }},
    {"NameSpellingTheItemsKey", [] { return replaced_once(written_text(), R"("name":"Grande")", R"("name":"\"items\":[")"); }},
    {"ItemsKeyNestedBeforeTheItems",
     [] { return replaced_once(written_text(), R"("version":1,)", R"("version":1,"x":{"items":[{"id":"y"}]},)"); }},
    {"ItemsKeyTwice", [] { return replaced_once(written_text(), R"(],"created_at")", R"(],"items":[],"created_at")"); }},
    {"ItemsKeyWithAnEscape", [] { return replaced_once(written_text(), R"("items":[)", R"("it\u0065ms":[)"); }},
    {"BadIdInTheMiddle", [] { return replaced_once(written_text(), R"({"id":")", R"({"id":"x)", 900); }},
    {"BadIdInTheFirstItem", [] { return replaced_once(written_text(), R"({"id":")", R"({"id":"x)", 1); }},
    {"MissingFieldInTheLastItem", [] { return replaced_once(written_text(), R"("title":"Conta 1499",)", ""); }},
    {"AnEscapeTheWriterDoesNotUse",
     [] { return replaced_once(written_text(), R"("title":"Conta 900")", R"("title":"Conta\u0020900")"); }},
    {"FrameKeysInAnotherOrder",
     [] {
         const std::string text = written_text();
         const std::size_t name = text.find(R"(,"name":)"), items = text.find(R"(,"items":)");
         const std::size_t version = text.find(R"(,"version":)");
         // Swaps the two stretches, so version and what follows it come before name. Each stretch
         // begins with its comma and stays valid JSON when moved. This relies on the writer's
         // order of name, version, items: otherwise the subtractions would wrap.
         return text.substr(0, name) + text.substr(version, items - version) + text.substr(name, version - name) +
                text.substr(items);
     }},
    {"TrailingWhiteSpace", [] { return written_text() + " \n"; }},
    {"TrailingText", [] { return written_text() + " x"; }},
    {"Truncated", [] { return written_text().substr(0, written_text().size() - 40); }},
    {"NestingAtTheLimit", [] { return nested_in_an_item(124); }},
    {"NestingPastTheLimit", [] { return nested_in_an_item(125); }},
    {"ArrayForm",
     [] {
         core::Vault vault = core::testing::sample_vault("Lista", 1500);
         std::string text = core::vault_to_json(vault);
         // The ordered kind keeps the members as they were written; the default one sorts its
         // keys, and the values would land in other positions of the array.
         nlohmann::ordered_json object = nlohmann::ordered_json::parse(text);
         nlohmann::ordered_json array = nlohmann::ordered_json::array();
         for (auto& [key, value] : object.items()) array.push_back(value);
         return array.dump();
     }},
    {"NoItemsAndALongName",
     [] {
         // The name alone takes the text past the size for reading in runs, with no item to cut.
         core::Vault vault = core::testing::sample_vault(std::string(600 * 1024, 'n'), 0);
         return core::vault_to_json(vault);
     }},
};

class ReadVaultText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReadVaultText, ReadsExactlyAsTheWholeTextReads) {
    const std::string text = GetParam().text();
    // A smaller text would be read whole on the caller's thread, and the comparison would show
    // nothing about the runs.
    ASSERT_GE(text.size(), 512u * 1024) << text.substr(0, 80);
    const auto whole = core::parse_vault_json(text);
    // For a text just above 512 KiB this asks for 8 threads, or as many as there are processors,
    // and the reading then asks for 4 runs a thread: 32 with 8.
    TaskCrew crew = vault_text_crew(text.size());
    const auto read = read_vault_text(crew, text);
    // The message is built only when the two disagree, so the side whose error() is read is the
    // one that failed.
    ASSERT_EQ(read.has_value(), whole.has_value()) << (whole ? read.error().message : whole.error().message);
    if (whole) {
        EXPECT_EQ(read->vault, *whole);
        EXPECT_EQ(read->json.view(), core::vault_to_json(*whole));
    } else {
        EXPECT_EQ(core::json_error_text(read.error()), core::json_error_text(whole.error()));
    }

    // Read in the room it was decrypted in, with the tag after it: the same, and the room becomes the
    // JSON only when the text is already what the vault writes (always, read in runs as written), the
    // tag wiped from it.
    constexpr std::string_view tag = "ETIQUETA-SECRETA";
    core::SecretBuffer room(text);
    room.append(tag);
    // Taken after the append, which may move the bytes to a larger room.
    const char* room_bytes = room.data();
    // The size leaves the tag out of the text to read, though it stands right behind it in the
    // room.
    const auto in_room = read_vault_text(crew, room, text.size());
    ASSERT_EQ(in_room.has_value(), whole.has_value());
    if (!whole) {
        EXPECT_EQ(core::json_error_text(in_room.error()), core::json_error_text(whole.error()));
        return;
    }
    EXPECT_EQ(in_room->vault, *whole);
    const std::string written = core::vault_to_json(*whole);
    EXPECT_EQ(in_room->json.view(), written);
    // The same address shows that the room was handed over, not copied.
    const bool taken = in_room->json.data() == room_bytes;
    // One direction only: a taken room implies a text already as written, but a text as written
    // may still get a new room when it is read whole.
    EXPECT_TRUE(!taken || text == written);
    if (std::string_view(GetParam().name) == "AsWritten") {
        EXPECT_TRUE(taken);
    }
    if (taken) {
        // The view is built by hand to look past the JSON's end, where the tag stood. Only a taken
        // room is known to have those bytes, hence the condition.
        EXPECT_NE(std::string_view(in_room->json.data(), text.size() + tag.size()).substr(text.size()), tag);
    }
}

INSTANTIATE_TEST_SUITE_P(All, ReadVaultText, ::testing::ValuesIn(text_cases), core::testing::case_name);

}  // namespace
}  // namespace tarvek::backend
