/*
 * Pins down what the vault readers accept, the exact words and positions of their errors, and the
 * bytes the writers produce. One table of JSON texts goes through both the text reader and the
 * value reader, with an expected error for each, since the two differ on some inputs. Two more
 * tables check the line and column that the text reader reports, first for whole vaults and then
 * for single members of an item. The remaining tests cut a written vault into runs of items, read,
 * count and compare those runs, and hold the secret buffer's writer to the plain writer's bytes.
 */
#include "core/models/vault_json.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "core/models/vault_json_test_support.h"
#include "core/testing/case_name.h"
#include "core/testing/sample_vault.h"

namespace tarvek::core::testing {
namespace {

// An empty error means the read succeeded, and only then is the rewritten vault searched for the
// row's fragment. The fragment is a substring, so a row names just the part it cares about; one
// without a fragment checks only that reading works, because an empty string is found in any text.
TEST_P(VaultReaders, TextReader) {
    const auto [error, written] = read_text(GetParam().text);
    EXPECT_EQ(error, GetParam().text_error);
    if (error.empty()) {
        EXPECT_NE(written.find(GetParam().written), std::string::npos) << written;
    }
}

// Runs the same rows through a parsed value. Its expected error is a separate column because the
// parser has already changed or refused some texts: with title given twice the text reader reports
// a duplicate, while here the last one, "B", is all that is left to read.
TEST_P(VaultReaders, ValueReader) {
    const auto [error, written] = read_value(GetParam().text);
    EXPECT_EQ(error, GetParam().value_error);
    if (error.empty()) {
        EXPECT_NE(written.find(GetParam().written), std::string::npos) << written;
    }
}

// The names must stay in this order, since the rows compare the whole "unknown variant" message,
// list included.
const std::string kinds = "one of `Login`, `Wifi`, `CreditCard`, `PersonalDocument`, `SecureNote`, `Address`, "
                          "`Passkey`, `SecureFile`";
const std::string folders = "one of `Personal`, `Family`, `Finance`, `Work`, `Custom`";
// Expected when a bare string names a variant that has to carry a value, such as "Custom" for a
// folder or "Login" for data.
const std::string unit_variant = "invalid type: unit variant, expected newtype variant";
// The value reader's answer to an object with no member or with two where a variant is expected.
// The text reader stops at the offending byte instead and says "expected value".
const std::string single_key = "invalid value: map, expected map with a single key";
// TwoItemsSameId looks for this text, twice with a comma between, in the writer's output. The
// default item must therefore be spelled exactly as the writer spells it: same key order, no white
// space.
const std::string item = object_of(default_item());

// An item in array form, where position alone tells the fields apart, so the ten values stand in
// the order of the struct's fields. The readers want exactly ten; the rows use 9, 10 and 11 to
// check both sides of that limit.
std::string item_array(std::size_t count) {
    std::string out = "[" + std::string(test_id) + ",\"T\",\"Login\",\"Personal\",false,null,[]," +
                      std::string(login_data) + "," + std::string(test_time) + "," + std::string(test_time);
    // Ten values are already there, so a count of 11 adds a single null.
    for (std::size_t i = 10; i < count; ++i) out += ",null";
    // Cutting at the last comma drops the final time and leaves nine values, whichever count below
    // 10 was asked for. It relies on the time's text holding no comma.
    if (count < 10) out = out.substr(0, out.rfind(','));
    return out + "]";
}

// nested(2) gives "[[]]". The vault object around it adds one level, so nested(126) makes a text
// 127 deep, which the text reader still takes, and nested(127) makes 128, which it refuses. The
// value reader takes both.
std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Each row holds a name, the JSON text, the text reader's error, the value reader's error and,
// where it matters, a fragment of the vault as written back. The value reader's column says
// unparsable where the text is not valid JSON, so that there is no value to read.
std::vector<ReaderCase> vault_cases() {
    // The base for the rows about what surrounds a vault: a byte order mark before it, white
    // space, a stray character or a second vault after it.
    const std::string valid = vault_with_item(item);
    // Some rows sit right at a limit. 4294967295 is the largest u32 and one more must fail. 09:00
    // at offset -03:00 is written back as 12:00Z. Midnight on the first day of year 0 at +01:00 is
    // 23:00 UTC of the day before, which falls outside the range of years. "-0" counts as a
    // floating point number, so it is refused as a version although "0" is accepted.
    return {
        {"Valid", valid, "", "", "\"favorite\":false,\"notes\":null,\"tags\":[]"},
        {"EmptyItems", vault_with_items("[]"), "", "", "\"items\":[]"},
        {"ItemsMissing", vault_with_member("items", std::nullopt), "missing field `items`", "missing field `items`"},
        {"ItemsNull", vault_with_member("items", "null"), "invalid type: null, expected a sequence",
         "invalid type: null, expected a sequence"},
        {"VersionZero", vault_with_member("version", "0"), "", "", "\"version\":0"},
        {"VersionU32Max", vault_with_member("version", "4294967295"), "", "", "\"version\":4294967295"},
        {"VersionAboveU32", vault_with_member("version", "4294967296"), "invalid value: integer `4294967296`, expected u32",
         "invalid value: integer `4294967296`, expected u32"},
        {"VersionNegative", vault_with_member("version", "-1"), "invalid value: integer `-1`, expected u32",
         "invalid value: integer `-1`, expected u32"},
        {"VersionFloat", vault_with_member("version", "1.0"), "invalid type: floating point `1.0`, expected u32",
         "invalid type: floating point `1.0`, expected u32"},
        {"VersionMinusZero", vault_with_member("version", "-0"), "invalid type: floating point `-0.0`, expected u32",
         "invalid type: floating point `-0.0`, expected u32"},
        {"VersionString", vault_with_member("version", "\"1\""), "invalid type: string \"1\", expected u32",
         "invalid type: string \"1\", expected u32"},
        {"VaultIdNotUuid", vault_with_member("id", "\"abc\""),
         "UUID parsing failed: invalid length: expected 32, 36, 38 or 45 characters, found 3",
         "UUID parsing failed: invalid length: expected 32, 36, 38 or 45 characters, found 3"},
        {"VaultIdNumber", vault_with_member("id", "5"), "invalid type: integer `5`, expected a formatted UUID string",
         "invalid type: integer `5`, expected a formatted UUID string"},
        {"UuidUpperCaseWrittenLower", vault_with_member("id", "\"{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}\""), "", "",
         "{\"id\":\"6ba7b810-9dad-11d1-80b4-00c04fd430c8\""},
        {"DateWithOffset", vault_with_member("created_at", "\"2024-05-01T09:00:00-03:00\""), "", "",
         "\"created_at\":\"2024-05-01T12:00:00Z\""},
        {"DateWithoutOffset", vault_with_member("created_at", "\"2024-05-01T12:00:00\""), "premature end of input",
         "premature end of input"},
        {"DateBeforeYearZero", vault_with_member("updated_at", "\"0000-01-01T00:00:00+01:00\""), "input is out of range",
         "input is out of range"},
        {"DateNumber", vault_with_member("created_at", "5"),
         "invalid type: integer `5`, expected an RFC 3339 formatted date and time string",
         "invalid type: integer `5`, expected an RFC 3339 formatted date and time string"},
        {"NotARecord", "5", "invalid type: integer `5`, expected struct Vault", "invalid type: integer `5`, expected struct Vault"},
        {"VaultArrayForm", "[" + std::string(test_id) + ",\"V\",1,[]," + std::string(test_time) + "," + std::string(test_time) + "]",
         "", "", "{\"id\":"},
        {"VaultArrayFive", "[" + std::string(test_id) + ",\"V\",1,[]," + std::string(test_time) + "]",
         "invalid length 5, expected struct Vault with 6 elements", "invalid length 5, expected struct Vault with 6 elements"},

        {"ItemEmpty", vault_with_item("{}"), "missing field `id`", "missing field `id`"},
        {"ItemIdAndTitleOnly", vault_with_item("{\"id\":" + std::string(test_id) + ",\"title\":\"T\"}"),
         "missing field `category`", "missing field `category`"},
        {"FavoriteMissing", vault_with_item_member("favorite", std::nullopt), "missing field `favorite`", "missing field `favorite`"},
        {"TagsMissing", vault_with_item_member("tags", std::nullopt), "missing field `tags`", "missing field `tags`"},
        {"NotesAbsent", vault_with_item_member("notes", std::nullopt), "", "", "\"favorite\":false,\"notes\":null,\"tags\""},
        {"NotesEmpty", vault_with_item_member("notes", "\"\""), "", "", "\"notes\":\"\""},
        {"TagsKeepOrderAndRepeats", vault_with_item_member("tags", "[\"b\",\"\",\"b\",\"a\"]"), "", "",
         "\"tags\":[\"b\",\"\",\"b\",\"a\"]"},
        {"TitleNull", vault_with_item_member("title", "null"), "invalid type: null, expected a string",
         "invalid type: null, expected a string"},
        {"TitleDifferentCase", object_of(with(default_vault("[" + object_of(with(with(default_item(), "title", std::nullopt),
                                                                                   "Title", "\"T\"")) + "]"),
                                              "name", "\"V\"")),
         "missing field `title`", "missing field `title`"},
        {"TitleTwice", vault_with_item_member("title", "\"A\",\"title\":\"B\""), "duplicate field `title`", "", "\"title\":\"B\""},
        {"ExtraKeySkipped", vault_with_item_member("extra", "{\"a\":[[1],{\"b\":null}]}"), "", "", "\"updated_at\":"},
        {"WrongTypeBeforeMissing", vault_with_item("{\"favorite\":1}"), "invalid type: integer `1`, expected a boolean",
         "invalid type: integer `1`, expected a boolean"},
        {"TwoItemsSameId", vault_with_items("[" + item + "," + item + "]"), "", "", item + "," + item},

        {"CategoryLowerCase", vault_with_item_member("category", "\"login\""), "unknown variant `login`, expected " + kinds,
         "unknown variant `login`, expected " + kinds},
        {"CategoryUnitObject", vault_with_item_member("category", "{\"Wifi\":null}"), "", "", "\"category\":\"Wifi\""},
        {"CategoryObjectWithValue", vault_with_item_member("category", "{\"Wifi\":5}"), "invalid type: integer `5`, expected unit",
         "invalid type: integer `5`, expected unit"},
        {"CategoryUnknownInObject", vault_with_item_member("category", "{\"Car\":null}"),
         "unknown variant `Car`, expected " + kinds, "unknown variant `Car`, expected " + kinds},
        {"CategoryNull", vault_with_item_member("category", "null"), "expected value",
         "invalid type: null, expected string or map"},
        {"CategoryNumber", vault_with_item_member("category", "0"), "expected value",
         "invalid type: integer `0`, expected string or map"},
        {"CategoryBoolean", vault_with_item_member("category", "true"), "expected value",
         "invalid type: boolean `true`, expected string or map"},
        {"CategoryArray", vault_with_item_member("category", "[\"Login\"]"), "expected value",
         "invalid type: sequence, expected string or map"},
        {"CategoryEmptyObject", vault_with_item_member("category", "{}"), "expected value", single_key},
        {"CategoryTwoMembers", vault_with_item_member("category", "{\"Login\":null,\"Wifi\":null}"), "expected value", single_key},
        {"LoginCategoryWifiData", vault_with_item(object_of(with(default_item(), "data",
                                                                 R"({"Wifi":{"ssid":"s","password":"p","security":"WPA2","hidden":true}})"))),
         "", "", "\"category\":\"Login\""},

        {"FolderBareCustom", vault_with_item_member("folder", "\"Custom\""), unit_variant, unit_variant},
        {"FolderCustomNamedWork", vault_with_item_member("folder", "{\"Custom\":\"Work\"}"), "", "", "\"folder\":{\"Custom\":\"Work\"}"},
        {"FolderCustomEmptyName", vault_with_item_member("folder", "{\"Custom\":\"\"}"), "", "", "\"folder\":{\"Custom\":\"\"}"},
        {"FolderCustomNumber", vault_with_item_member("folder", "{\"Custom\":5}"), "invalid type: integer `5`, expected a string",
         "invalid type: integer `5`, expected a string"},
        {"FolderCustomNull", vault_with_item_member("folder", "{\"Custom\":null}"), "invalid type: null, expected a string",
         "invalid type: null, expected a string"},
        {"FolderBuiltInObject", vault_with_item_member("folder", "{\"Finance\":null}"), "", "", "\"folder\":\"Finance\""},
        {"FolderBuiltInWithValue", vault_with_item_member("folder", "{\"Family\":\"x\"}"),
         "invalid type: string \"x\", expected unit", "invalid type: string \"x\", expected unit"},
        {"FolderUnknown", vault_with_item_member("folder", "\"Home\""), "unknown variant `Home`, expected " + folders,
         "unknown variant `Home`, expected " + folders},
        {"FolderNull", vault_with_item_member("folder", "null"), "expected value", "invalid type: null, expected string or map"},
        {"FolderTwoMembers", vault_with_item_member("folder", "{\"Custom\":\"a\",\"Work\":null}"), "expected value", single_key},
        {"FolderUnknownInObject", vault_with_item_member("folder", "{\"Home\":null}"), "unknown variant `Home`, expected " + folders,
         "unknown variant `Home`, expected " + folders},
        {"FolderNumber", vault_with_item_member("folder", "3"), "expected value", "invalid type: integer `3`, expected string or map"},
        {"FolderArray", vault_with_item_member("folder", "[]"), "expected value", "invalid type: sequence, expected string or map"},
        {"FolderEmptyObject", vault_with_item_member("folder", "{}"), "expected value", single_key},

        {"DataBareKind", vault_with_data("\"Login\""), unit_variant, unit_variant},
        {"DataBareUnknown", vault_with_data("\"Car\""), "unknown variant `Car`, expected " + kinds,
         "unknown variant `Car`, expected " + kinds},
        {"DataUnknownKind", vault_with_data("{\"Car\":{}}"), "unknown variant `Car`, expected " + kinds,
         "unknown variant `Car`, expected " + kinds},
        {"DataTwoMembers", vault_with_data(R"({"Login":{"username":"u","password":"p","url":"x"},"Wifi":{}})"), "expected value",
         single_key},
        {"DataNull", vault_with_data("null"), "expected value", "invalid type: null, expected string or map"},
        {"DataEmptyObject", vault_with_data("{}"), "expected value", single_key},
        {"DataNumber", vault_with_data("5"), "expected value", "invalid type: integer `5`, expected string or map"},
        {"DataArray", vault_with_data("[{}]"), "expected value", "invalid type: sequence, expected string or map"},
        {"DataPayloadArrayLong", vault_with_payload("SecureNote", "[\"c\",1]"), "trailing characters",
         "invalid length 2, expected fewer elements in array"},
        {"CategoryKeyNotString", vault_with_item_member("category", "{5:null}"), "expected value", unparsable},
        {"TagsMap", vault_with_item_member("tags", "{\"a\":\"b\"}"), "invalid type: map, expected a sequence",
         "invalid type: map, expected a sequence"},
        {"TagNumber", vault_with_item_member("tags", "[\"a\",2]"), "invalid type: integer `2`, expected a string",
         "invalid type: integer `2`, expected a string"},
        {"ItemIdNotUuid", vault_with_item_member("id", "\"6ba7b810-9dad-11d1-80b4-00c04fd430cg\""),
         "UUID parsing failed: invalid character at character 36: expected a hexadecimal digit",
         "UUID parsing failed: invalid character at character 36: expected a hexadecimal digit"},

        {"ItemArrayTen", vault_with_item(item_array(10)), "", "", "\"notes\":null"},
        {"ItemArrayNine", vault_with_item(item_array(9)), "invalid length 9, expected struct VaultItem with 10 elements",
         "invalid length 9, expected struct VaultItem with 10 elements"},
        {"ItemArrayEleven", vault_with_item(item_array(11)), "trailing characters",
         "invalid length 11, expected fewer elements in array"},
        {"ItemArrayTrailingComma", vault_with_item(item_array(10).substr(0, item_array(10).size() - 1) + ",]"), "trailing comma",
         unparsable},

        {"Empty", "", "EOF while parsing a value", unparsable},
        {"WhiteSpaceOnly", " \n", "EOF while parsing a value", unparsable},
        {"ByteOrderMark", "\xEF\xBB\xBF" + valid, "expected value", ""},  // the bridge's parser skips a BOM
        {"TrailingLineFeed", valid + "\r\n\t ", "", ""},
        {"TrailingCharacter", valid + "x", "trailing characters", unparsable},
        {"TwoVaults", valid + valid, "trailing characters", unparsable},
        {"Depth127", vault_with_member("deep", nested(126)), "", ""},
        {"Depth128", vault_with_member("deep", nested(127)), "recursion limit exceeded", ""},
        {"InvalidUtf8", vault_with_item_member("title", "\"a\xff\""), "invalid UTF-8 in string", unparsable},
        {"LoneSurrogate", vault_with_item_member("title", "\"\\ud800\""), "unpaired surrogate in unicode escape", unparsable},
        {"EscapesReadAsCharacters", vault_with_item_member("title", "\"\\u00e9\\/\""), "", "", "\"title\":\"é/\""},
        {"SingleQuotes", vault_with_item_member("title", "'T'"), "expected value", unparsable},
    };
}

// Both tests above run for each row. gtest requires the generated names to be unique within an
// instantiation, so a new row needs a name of its own.
INSTANTIATE_TEST_SUITE_P(All, VaultReaders, ::testing::ValuesIn(vault_cases()), core::testing::case_name);

// The views own nothing, which works because the rows are string literals that live as long as the
// program. Rows put together at run time need owning strings, as in MemberPositionCase.
struct PositionCase {
    std::string_view name;
    std::string_view text;
    std::string_view error;
};

class ParseVaultJsonPositions : public ::testing::TestWithParam<PositionCase> {};

TEST_P(ParseVaultJsonPositions, ReportsWhereReadingStopped) {
    auto vault = parse_vault_json(GetParam().text);
    // Stops the test here when the text was read after all, since there is no error to look at
    // then.
    ASSERT_FALSE(vault);
    EXPECT_EQ(json_error_text(vault.error()), GetParam().error);
}

// A column counts the bytes of its line up to and including the last one read, so an empty text
// fails at column 0. In {"id": 5} the 5 is the eighth byte, hence column 8. A repeated key is
// reported at the colon behind it, and a missing field only at the closing brace, because until
// then it could still come. In "[] x" the array already fails at its bracket, before the x is
// looked at.
const PositionCase positions[] = {
    {"Empty", "", "EOF while parsing a value at line 1 column 0"},
    {"MissingAfterClosingBrace", "{\n\"name\": \"V\"\n}", "missing field `id` at line 3 column 1"},
    {"TypeAfterValue", "{\"id\": 5}", "invalid type: integer `5`, expected a formatted UUID string at line 1 column 8"},
    {"DuplicateAfterKey", "{\"name\":\"a\",\n \"name\":\"b\"}", "duplicate field `name` at line 2 column 8"},
    {"TrailingAtCharacter", "[] x", "invalid length 0, expected struct Vault with 6 elements at line 1 column 2"},
};

INSTANTIATE_TEST_SUITE_P(All, ParseVaultJsonPositions, ::testing::ValuesIn(positions),
                         core::testing::case_name);

// The item's members one a line (id on line 2, title 3, category 4, folder 5, tags 8, data 9,
// created_at 10), so each codec's error names its own line and a column within that member.
std::string vault_with_item_lines(std::string_view key, std::optional<std::string_view> value) {
    std::string item = "{";
    for (const auto& [member, text] : with(default_item(), key, value)) {
        item += item.size() > 1 ? ",\n" : "\n";
        // A value starts at the key's length plus 4, for the two quotes and the colon before it:
        // column 6 for id, column 9 for title. The expected columns in the table are counted from
        // there.
        item += '"' + member + "\":" + text;
    }
    return vault_with_item(item + "\n}");
}

// Names one member of the default item and the text to put in place of its value; nullopt leaves
// the member out. The strings are owned because many rows are joined together at run time.
struct MemberPositionCase {
    std::string name;
    std::string key;
    std::optional<std::string> value;
    std::string error;
};

// gtest finds this by argument-dependent lookup and prints the row's name when a case is listed or
// fails, instead of the raw bytes of the struct.
inline void PrintTo(const MemberPositionCase& row, std::ostream* os) { *os << row.name; }

class ItemMemberPositions : public ::testing::TestWithParam<MemberPositionCase> {};

// Only the named member differs from a valid item, so the first error the reader meets must come
// from that member, or from the closing brace when the member is missing.
TEST_P(ItemMemberPositions, ReportsWhereReadingStopped) {
    auto vault = parse_vault_json(vault_with_item_lines(GetParam().key, GetParam().value));
    ASSERT_FALSE(vault);
    EXPECT_EQ(json_error_text(vault.error()), GetParam().error);
}

// The leading space lets the result be appended straight to a message, giving the same wording as
// json_error_text.
std::string at(int line, int column) { return " at line " + std::to_string(line) + " column " + std::to_string(column); }

// The position tells how far the reader got before it refused. A null among the tags is read to
// its end (column 16), while a null category is refused at its first byte (column 12), because no
// variant can start with it. An unknown name in a bare string is reported at its closing quote,
// but as an object's key at the colon after it, as with {"Car":null} in column 18.
std::vector<MemberPositionCase> member_positions() {
    // DataTwoMembers takes off the final brace and adds a second member. The value starts in
    // column 8 and the first member ends in column 36, so the comma that makes it invalid is in
    // column 37.
    const std::string note = R"({"SecureNote":{"content":"c"}})";
    return {
        {"IdNotUuid", "id", "\"abc\"", "UUID parsing failed: invalid length: expected 32, 36, 38 or 45 characters, found 3" + at(2, 10)},
        {"IdNumber", "id", "5", "invalid type: integer `5`, expected a formatted UUID string" + at(2, 6)},
        {"TitleNumber", "title", "[1]", "invalid type: sequence, expected a string" + at(3, 9)},
        {"TitleTwice", "title", "\"A\",\n\"title\":\"B\"", "duplicate field `title`" + at(4, 8)},
        {"FavoriteMissing", "favorite", std::nullopt, "missing field `favorite`" + at(11, 1)},
        {"FavoriteString", "favorite", "\"no\"", "invalid type: string \"no\", expected a boolean" + at(6, 15)},
        {"NotesNumber", "notes", "1.5", "invalid type: floating point `1.5`, expected a string" + at(7, 11)},
        {"TagsMap", "tags", "{\"a\":1}", "invalid type: map, expected a sequence" + at(8, 8)},
        {"TagNull", "tags", "[\"a\",null]", "invalid type: null, expected a string" + at(8, 16)},
        {"CreatedWithoutOffset", "created_at", "\"2024-05-01T12:00:00\"", "premature end of input" + at(10, 34)},
        {"CreatedNumber", "created_at", "7",
         "invalid type: integer `7`, expected an RFC 3339 formatted date and time string" + at(10, 14)},

        {"CategoryNumber", "category", "0", "expected value" + at(4, 12)},
        {"CategoryNull", "category", "null", "expected value" + at(4, 12)},
        {"CategoryArray", "category", "[\"Login\"]", "expected value" + at(4, 12)},
        {"CategoryUnknownName", "category", "\"login\"", "unknown variant `login`, expected " + kinds + at(4, 18)},
        {"CategoryUnknownInObject", "category", "{\"Car\":null}", "unknown variant `Car`, expected " + kinds + at(4, 18)},
        {"CategoryObjectWithValue", "category", "{\"Wifi\":5}", "invalid type: integer `5`, expected unit" + at(4, 20)},
        {"CategoryEmptyObject", "category", "{}", "expected value" + at(4, 13)},
        {"CategoryKeyNotString", "category", "{5:null}", "expected value" + at(4, 13)},
        {"CategoryNameWithoutColon", "category", "{\"Login\"}", "expected `:`" + at(4, 20)},
        {"CategoryTwoMembers", "category", "{\"Login\":null,\"Wifi\":null}", "expected value" + at(4, 25)},

        {"FolderBareCustom", "folder", "\"Custom\"", unit_variant + at(5, 17)},
        {"FolderUnknownName", "folder", "\"Home\"", "unknown variant `Home`, expected " + folders + at(5, 15)},
        {"FolderUnknownInObject", "folder", "{\"Home\":null}", "unknown variant `Home`, expected " + folders + at(5, 17)},
        {"FolderCustomNumber", "folder", "{\"Custom\":5}", "invalid type: integer `5`, expected a string" + at(5, 20)},
        {"FolderBuiltInWithValue", "folder", "{\"Family\":\"x\"}", "invalid type: string \"x\", expected unit" + at(5, 22)},
        {"FolderTwoMembers", "folder", "{\"Custom\":\"a\",\"Work\":null}", "expected value" + at(5, 23)},
        {"FolderNull", "folder", "null", "expected value" + at(5, 10)},

        {"DataBareKind", "data", "\"Login\"", unit_variant + at(9, 14)},
        {"DataBareUnknown", "data", "\"Car\"", "unknown variant `Car`, expected " + kinds + at(9, 12)},
        {"DataUnknownKind", "data", "{\"Car\":{}}", "unknown variant `Car`, expected " + kinds + at(9, 14)},
        {"DataPayloadNotRecord", "data", "{\"Login\":5}", "invalid type: integer `5`, expected struct LoginPayload" + at(9, 17)},
        {"DataPayloadEmpty", "data", "{\"Login\":{}}", "missing field `username`" + at(9, 18)},
        {"DataPayloadArrayShort", "data", "{\"SecureNote\":[]}",
         "invalid length 0, expected struct SecureNotePayload with 1 element" + at(9, 23)},
        {"DataPayloadArrayLong", "data", "{\"SecureNote\":[\"c\",1]}", "trailing characters" + at(9, 27)},
        {"DataTwoMembers", "data", note.substr(0, note.size() - 1) + ",\"Wifi\":{}}", "expected value" + at(9, 37)},
        {"DataNull", "data", "null", "expected value" + at(9, 8)},
    };
}

INSTANTIATE_TEST_SUITE_P(All, ItemMemberPositions, ::testing::ValuesIn(member_positions()),
                         core::testing::case_name);

// Each single-form reader must refuse the other form with the same message it gives for any wrong
// kind, and the reader of either form must refuse what is neither. Only the message is compared,
// as errors from a parsed value have no position.
TEST(VaultFromJson, SingleFormReadersRefuseOtherKinds) {
    const auto object = nlohmann::json::parse(vault_with_items("[]"));
    EXPECT_TRUE(vault_from_json_object(object));
    EXPECT_EQ(vault_from_json_array(object).error().message, "invalid type: map, expected struct Vault");
    EXPECT_EQ(vault_from_json_object(nlohmann::json::parse("[]")).error().message,
              "invalid type: sequence, expected struct Vault");
    EXPECT_EQ(vault_from_json_value(nlohmann::json::parse("null")).error().message, "invalid type: null, expected struct Vault");
}

// Appends the run's items, as many as it counts; false when they do not read.
bool append_item_run(std::string_view run, VaultItems& items) {
    // Marks where this run's items begin, behind those of earlier runs.
    const std::size_t before = items.size();
    // read_vault_item_run wants exactly as many items as the run holds, so the room is made first.
    // The span is taken only afterwards, because growing the vector may move its items. When
    // reading fails, the added items stay in the vector.
    items.resize(before + count_vault_item_run(run));
    return read_vault_item_run(run, std::span(items).subspan(before));
}

// A written vault cut into runs reads back item for item, and its pieces write back the same text.
TEST(CutVaultText, WrittenTextCutIntoRunsOfWholeItemsReadsAndWritesBack) {
    const Vault vault = sample_vault("Cortes", 100);
    const std::string text = vault_to_json(vault);
    // A single run has no inner cut to get wrong, and 7 does not divide 100, so there the runs
    // cannot all hold the same number of items.
    for (const std::size_t run_count : {std::size_t{1}, std::size_t{4}, std::size_t{7}}) {
        const auto cut = cut_vault_text(text, run_count);
        ASSERT_TRUE(cut.has_value());
        // The cut promises no more than the number asked for; with 100 items to share out it must
        // reach that number.
        EXPECT_EQ(cut->runs.size(), run_count);
        auto frame = parse_vault_json(cut->frame);
        ASSERT_TRUE(frame.has_value()) << json_error_text(frame.error());
        EXPECT_TRUE(frame->items.empty());
        VaultItems items;
        std::string rewritten;
        for (const std::string_view run : cut->runs) {
            // Append_item_run grows the vector, so the start of this run is noted before the call
            // and used to write back only its own items.
            const std::size_t before = items.size();
            ASSERT_TRUE(append_item_run(run, items)) << run.substr(0, 60);
            std::string written;
            write_vault_item_run(written, std::span(items).subspan(before));
            EXPECT_EQ(written, run);
            // The comma between two runs belongs to neither of them, so joining the pieces has to
            // put it back.
            rewritten += rewritten.empty() ? "" : ",";
            rewritten += written;
        }
        // Has to come before the items are moved in: the head and tail are defined for a vault
        // without items.
        const VaultJsonFrame around = vault_json_frame(*frame);
        frame->items = std::move(items);
        EXPECT_EQ(*frame, vault);
        EXPECT_EQ(around.head + rewritten + around.tail, text);
    }
}

// Each text here must give no cut, which sends the caller to the reader of whole texts: a name
// that spells the items key inside escaped quotes, a text broken off early, an empty object and an
// empty text.
TEST(CutVaultText, LeavesWholeWhatItCannotCutPlainly) {
    Vault vault = sample_vault("Cortes", 3);
    const std::string written = vault_to_json(vault);
    vault.name = "aspas \"items\"";
    const std::string escaped_name = vault_to_json(vault);
    const std::string without_created_at = written.substr(0, written.find(R"(,"created_at")")) + "}";
    for (const std::string& text : {escaped_name, without_created_at, std::string("{}"), std::string()})
        EXPECT_FALSE(cut_vault_text(text, 4).has_value()) << text.substr(0, 60);
}

TEST(ReadVaultItemRun, RefusesWhatIsNotWholeItems) {
    const std::string text = vault_to_json(sample_vault("Cortes", 2));
    // The runs are views into text, so text has to outlive the cut.
    const auto cut = cut_vault_text(text, 1);
    ASSERT_TRUE(cut.has_value());
    const std::string run(cut->runs.front());
    // A lost closing brace, a comma or space too many at the end, a comma at the start, and
    // nothing at all. The empty run counts as 0 items, so its room fits, and it must be refused
    // all the same.
    for (const std::string& bad : {run.substr(0, run.size() - 1), run + ",", run + " ", "," + run, std::string()}) {
        VaultItems items;
        EXPECT_FALSE(append_item_run(bad, items)) << bad.substr(0, 60);
    }
    // Room for one item fewer or one more than the run holds.
    for (const std::size_t room : {std::size_t{1}, std::size_t{3}}) {
        // The run holds two items, so 1 and 3 miss by one on either side. The count is bypassed
        // here to show that the reader checks the room by itself.
        VaultItems items(room);
        EXPECT_FALSE(read_vault_item_run(run, items)) << room;
    }
}

// Counted where each written item starts: a text that spells the separator is written escaped.
TEST(CountVaultItemRun, CountsTheWrittenItemsExactly) {
    Vault vault = sample_vault("Cortes", 5);
    // The quotes are written as \" inside a text, so the written title never contains the bytes
    // that start an item. It is in the runs of 2 and 5 items, and the notes below only in the run
    // of 5, which leaves the run of 1 as a plain case.
    vault.items[1].title = R"(a},{"id":"b)";
    vault.items[3].notes = R"(},{"id":")";
    for (const std::size_t items : {std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
        std::string run;
        write_vault_item_run(run, std::span<const VaultItem>(vault.items).first(items));
        EXPECT_EQ(count_vault_item_run(run), items) << run;
    }
    EXPECT_EQ(count_vault_item_run(""), 0U);
}

// A run is as written only when its items write back to exactly its bytes.
TEST(IsWrittenItemRun, OnlyTheWritersOwnBytes) {
    const std::string text = vault_to_json(sample_vault("Cortes", 3));
    const auto cut = cut_vault_text(text, 1);
    ASSERT_TRUE(cut.has_value());
    const std::string run(cut->runs.front());
    VaultItems items;
    ASSERT_TRUE(append_item_run(run, items));
    // Changes the first match in a copy, leaving run itself as it was for the other rows.
    const auto replaced = [&run](std::string_view from, std::string_view to) {
        std::string out = run;
        const std::size_t at = out.find(from);
        return at == std::string::npos ? std::string("not found") : out.replace(at, from.size(), to);
    };
    SecretBuffer scratch;
    EXPECT_TRUE(is_written_item_run(run, items, scratch));
    // The scratch buffer held each item's text in turn, secrets included, so it must come back
    // empty, whether the run matched (here) or not (in the loop below).
    EXPECT_TRUE(scratch.empty()) << "the last item's text is left behind";
    const struct {
        const char* name;
        std::string text;
        std::span<const VaultItem> items;
    } others[] = {
        {"an escape the writer does not use", replaced("Conta 1", R"(Conta\u00201)"), items},
        {"white space after a comma", replaced("},{", "}, {"), items},
        {"a member the reader skips", replaced(R"({"id":)", R"({"x":1,"id":)"), items},
        {"one item fewer in the text", run.substr(0, run.rfind(",{")), items},
        {"one item more in the text", run + "," + run.substr(0, run.find("},{") + 1), items},
        {"trailing bytes", run + " ", items},
        {"no items for a text", run, std::span<const VaultItem>()},
    };
    for (const auto& other : others) {
        EXPECT_FALSE(is_written_item_run(other.text, other.items, scratch)) << other.name;
        EXPECT_TRUE(scratch.empty()) << other.name;
    }
}

// The secret buffer's writer is a second instance of every codec, and its room grows its own way: it
// must give the text writer's bytes, also where escapes outgrow the room reserved for the items.
TEST(VaultSecretJson, WritesTheTextWritersBytes) {
    // The name mixes bytes that are not valid UTF-8, control characters, and the quote and
    // backslash that JSON must escape, so both writers go through each of these paths.
    Vault odd = sample_vault("Bytes \xFF\xC3 e \x01\x1F\x7F \"\\ ");
    auto& login = std::get<LoginPayload>(odd.items[0].data);
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once. The two bytes after it begin a three-byte character that never finishes, and the
    // last four are a complete character outside the basic plane.
    login.password = std::string("\0\b\f\n\r\t", 6) + "\xE2\x82" + "\xF0\x9F\x94\x91";
    // 40,000 control characters become 240,000 bytes, while the room reserved is about 512 bytes
    // an item (384 and a third more), so the buffer has to grow in the middle of a text.
    odd.items[1].notes = std::string(40'000, '\x02');  // six bytes each: far past the reserved room
    odd.items[1].tags.push_back("\xED\xA0\x80");      // a lone surrogate's bytes
    const struct {
        const char* name;
        Vault vault;
    } cases[] = {
        {"empty", Vault{}},
        {"two_logins", sample_vault("Casa")},
        {"many_logins", sample_vault("Bancada", 2'000)},
        {"invalid_utf8_and_controls", odd},
    };
    for (const auto& c : cases) {
        const std::string text = vault_to_json(c.vault);
        EXPECT_EQ(vault_to_secret_json(c.vault).view(), text) << c.name;
        // Half the real size as a hint makes the starting room differ where it exceeds the guess
        // from the item count. The hint may only affect allocation, never the bytes written.
        EXPECT_EQ(vault_to_secret_json(c.vault, text.size() / 2).view(), text) << c.name;
    }
}

}  // namespace
}  // namespace tarvek::core::testing
