/*
 * Pins the exact text the envelope writer gives, what the reader accepts, the full wording and
 * position of its errors, and when the salt can be picked out ahead of a full reading. One table
 * of texts serves two tests: the parameterised one compares each text with its expected result,
 * and the salt test goes over the same texts to compare the early answer with the full one.
 */
#include "core/models/vault_envelope.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/testing/case_name.h"

namespace tarvek::core {
namespace {

// The ciphertext contains +, / and =, so the byte-for-byte test also shows that the writer leaves
// them unescaped.
const EncryptedVaultEnvelope sample{.version = 1,
                                    .salt = "AAECAwQFBgcICQoLDA0ODw==",
                                    .nonce = "AAAAAAAAAAAAAAAA",
                                    .ciphertext = "Zm9vYmFy+/8="};

TEST(WriteEnvelopeJson, PrettyFormByteForByte) {
    // Text already in the buffer must survive, as the writer appends.
    std::string out = "kept:";
    write_envelope_json(sample, out);
    EXPECT_EQ(out,
              "kept:{\n"
              "  \"version\": 1,\n"
              "  \"salt\": \"AAECAwQFBgcICQoLDA0ODw==\",\n"
              "  \"nonce\": \"AAAAAAAAAAAAAAAA\",\n"
              "  \"ciphertext\": \"Zm9vYmFy+/8=\"\n"
              "}");
}

TEST(WriteEnvelopeJson, ReadsBackWhatItWrote) {
    // Texts loaded from a hand-edited file may need escaping; they must still read back unchanged.
    const EncryptedVaultEnvelope odd{.version = 4294967295u, .salt = "a\"b\\c", .nonce = "\n\x01", .ciphertext = "ç"};
    for (const auto& envelope : {sample, odd}) {
        // A fresh string each round: appended to the first envelope, the second would be refused
        // as trailing characters.
        std::string text;
        write_envelope_json(envelope, text);
        const auto parsed = parse_envelope_json(text);
        // Ends the test on failure, because *parsed would then have no value to compare.
        ASSERT_TRUE(parsed.has_value()) << json_error_text(parsed.error());
        EXPECT_EQ(*parsed, envelope);
    }
}

struct Case {
    const char* name;
    std::string text;
    std::string error;            // empty: reads
    std::uint32_t version = 1;    // when it reads
};

class ParseEnvelopeJson : public ::testing::TestWithParam<Case> {};

TEST_P(ParseEnvelopeJson, ReadsOrFailsWithTheReadersError) {
    const auto result = parse_envelope_json(GetParam().text);
    if (GetParam().error.empty()) {
        ASSERT_TRUE(result.has_value()) << json_error_text(result.error());
        EXPECT_EQ(result->version, GetParam().version);
        EXPECT_EQ(result->salt, "s");
        EXPECT_EQ(result->nonce, "n");
        EXPECT_EQ(result->ciphertext, "c");
    } else {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(json_error_text(result.error()), GetParam().error);
    }
}

// The version goes in as raw JSON, so it can be negative, a fraction or quoted. Its value starts
// at column 12, after the eleven characters of {"version":, and a refused value is reported at its
// last character: -1 at column 13, 4294967296 at column 21.
std::string with_version(const std::string& version) {
    return R"({"version":)" + version + R"(,"salt":"s","nonce":"n","ciphertext":"c"})";
}

// Columns count from 1 and start again after a line feed. A missing field is reported at the
// closing brace (column 41 in MissingNonce), a short array at its closing bracket, and an early
// end at the last character present, or column 0 for an empty text.
const Case cases[] = {
    {"ObjectInOrder", with_version("1"), ""},
    {"KeysInAnotherOrder", R"({"ciphertext":"c","nonce":"n","salt":"s","version":1})", ""},
    {"ExtraKeySkipped", R"({"version":1,"extra":{"a":[1,{"b":null}]},"salt":"s","nonce":"n","ciphertext":"c"})", ""},
    {"ArrayOfFour", R"([1,"s","n","c"])", ""},
    {"ArrayOfThree", R"([1,"s","n"])", "invalid length 3, expected struct EncryptedVaultEnvelope with 4 elements at line 1 column 11"},
    {"ArrayOfFive", R"([1,"s","n","c","x"])", "trailing characters at line 1 column 16"},
    {"ArrayOfFourWithTrailingComma", R"([1,"s","n","c",])", "trailing comma at line 1 column 16"},
    {"VersionZero", with_version("0"), "", 0},
    {"VersionSeven", with_version("7"), "", 7},
    {"VersionLargestU32", with_version("4294967295"), "", 4294967295u},
    {"VersionNegative", with_version("-1"), "invalid value: integer `-1`, expected u32 at line 1 column 13"},
    {"VersionPastU32", with_version("4294967296"), "invalid value: integer `4294967296`, expected u32 at line 1 column 21"},
    {"VersionFraction", with_version("1.5"), "invalid type: floating point `1.5`, expected u32 at line 1 column 14"},
    {"VersionString", with_version(R"("1")"), "invalid type: string \"1\", expected u32 at line 1 column 14"},
    {"MissingNonce", R"({"version":1,"salt":"s","ciphertext":"c"})", "missing field `nonce` at line 1 column 41"},
    {"RepeatedSalt", R"({"version":1,"salt":"s","salt":"t","nonce":"n","ciphertext":"c"})", "duplicate field `salt` at line 1 column 31"},
    {"NullSalt", R"({"version":1,"salt":null,"nonce":"n","ciphertext":"c"})", "invalid type: null, expected a string at line 1 column 24"},
    {"NotARecord", R"("envelope")", "invalid type: string \"envelope\", expected struct EncryptedVaultEnvelope at line 1 column 10"},
    {"FollowedByWhiteSpace", with_version("1") + " \t\r\n", ""},
    {"FollowedByAnotherCharacter", with_version("1") + "\n}", "trailing characters at line 2 column 1"},
    {"ByteOrderMark", "\xef\xbb\xbf" + with_version("1"), "expected value at line 1 column 1"},
    {"Empty", "", "EOF while parsing a value at line 1 column 0"},
    {"EscapedCiphertext", R"({"version":1,"salt":"s","nonce":"n","ciphertext":"\u0063"})", ""},
    {"CiphertextNumber", R"({"version":1,"salt":"s","nonce":"n","ciphertext":7})", "invalid type: integer `7`, expected a string at line 1 column 50"},
    {"CiphertextUnterminated", R"({"version":1,"salt":"s","nonce":"n","ciphertext":"c)", "EOF while parsing a string at line 1 column 51"},
    {"CiphertextControlCharacter", "{\"version\":1,\"salt\":\"s\",\"nonce\":\"n\",\"ciphertext\":\"c\n\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 52"},
};
INSTANTIATE_TEST_SUITE_P(All, ParseEnvelopeJson, ::testing::ValuesIn(cases),
                         core::testing::case_name);

// The salt found ahead is only ever the one the whole reading gives.
TEST(PeekEnvelopeSalt, FindsOnlyTheSaltTheEnvelopeHolds) {
    for (const Case& c : cases) {
        const auto peeked = peek_envelope_salt(c.text);
        const auto read = parse_envelope_json(c.text);
        // Either may succeed alone: ArrayOfFour reads but gives no early salt, and RepeatedSalt
        // gives "s" early although the full reading refuses it.
        if (peeked && read) {
            EXPECT_EQ(*peeked, read->salt) << c.name;
        }
    }
    // These rows fix the early answer itself. It is a view into the text, so a salt with an
    // escape, such as a\/b, gives nothing. The search covers as many members as the envelope has
    // fields, four: a salt in third place is found, one in fifth place is not.
    const struct {
        std::string text;
        std::optional<std::string_view> salt;
    } peeks[] = {
        {with_version("1"), "s"},
        {R"({"ciphertext":"c","nonce":"n","salt":"s","version":1})", "s"},
        {R"({"version":1,"salt":"a\/b","nonce":"n","ciphertext":"c"})", std::nullopt},
        {R"([1,"s","n","c"])", std::nullopt},
        {R"({"version":1,"nonce":"n","ciphertext":"c"})", std::nullopt},
        {R"({"version":1,"salt":5})", std::nullopt},
        {R"({"a":1,"b":2,"c":3,"d":4,"salt":"s"})", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& peek : peeks) EXPECT_EQ(peek_envelope_salt(peek.text), peek.salt) << peek.text;
}

}  // namespace
}  // namespace tarvek::core
