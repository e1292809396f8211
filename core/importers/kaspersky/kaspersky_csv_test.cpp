/*
 * Checks the CSV import from the bottom up: cutting text into records, mapping headers to columns,
 * turning one record into a login, and appending logins to a vault. Most checks are tables of
 * named cases run by one parameterized test per stage, so a new rule usually means a new row.
 * Plain tests cover what a table shows badly: reuse of the reader between calls, scans that work
 * on blocks of bytes, and the life of views into buffers. Expected values for the record tables
 * come through one helper that drains a reader, while the export cases build a new vault each time
 * and compare its items.
 */
#include "core/importers/kaspersky/kaspersky_csv.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/importers/kaspersky/import_test_support.h"
#include "core/testing/case_name.h"
#include "core/testing/fake_random.h"

namespace tarvek::core {
namespace {

// ---- records ----

using Records = std::vector<std::vector<std::string>>;

// Drains a reader into owned records, so a test can compare a whole text at once. Blank lines
// leave no trace in the result, because the reader skips them before it reports a record.
Records read_all(std::string_view text) {
    CsvReader reader(text);
    Records records;
    std::vector<std::string> fields;
    while (true) {
        const CsvRead read = reader.next(fields);
        if (read == CsvRead::end) break;
        if (read == CsvRead::record) {
            // Copies the fields, which is needed because the next call to the reader overwrites
            // the same strings.
            records.push_back(fields);
        } else {
            // The fields are unspecified after an unreadable record, so a fixed marker stands in
            // for them. It keeps the record's place in the sequence: "ok\nbad\xff,x\nnext" gives
            // three entries, with the marker in the middle.
            records.push_back({"<unreadable>"});
        }
    }
    return records;
}

struct RecordCase {
    std::string_view name;
    // gtest finds this function by argument-dependent lookup and prints the name when a case
    // fails, instead of a dump of the struct's bytes.
    friend void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }
    std::string_view text;
    Records expected;
};

class CsvReaderRecords : public ::testing::TestWithParam<RecordCase> {};

// Compares the full list of records, so a wrong number of records or fields fails as well as a
// wrong text.
TEST_P(CsvReaderRecords, ReadsTheExpectedFields) { EXPECT_EQ(read_all(GetParam().text), GetParam().expected); }

// Quotes have a meaning only when they open a field. In "\"ab\"c\"d,e" the field opens with a
// quote, closes after ab, and then c\"d is taken literally up to the comma, giving abc\"d and e.
// In " \"a,b\"" the blank comes first, so the field is unquoted and the comma inside the quotes
// still separates.
const RecordCase record_cases[] = {
    {"empty_text", "", {}},
    {"one_field", "abc", {{"abc"}}},
    {"lf_ends_records", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
    {"crlf_ends_records", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
    {"cr_ends_records", "a,b\rc,d", {{"a", "b"}, {"c", "d"}}},
    {"records_of_any_length", "h1,h2,h3\nx\ny,z,w,v\n", {{"h1", "h2", "h3"}, {"x"}, {"y", "z", "w", "v"}}},
    {"empty_fields", ",a,,\n", {{"", "a", "", ""}}},
    {"trailing_comma_at_end", "a,", {{"a", ""}}},
    {"nothing_trimmed", " a , b \t\n", {{" a ", " b \t"}}},
    {"blank_lines_are_no_records", "\n\r\na\n\n\r\n\rb\n\n", {{"a"}, {"b"}}},
    {"white_space_line_is_a_record", "a\n \nb", {{"a"}, {" "}, {"b"}}},
    {"quoted_comma", "\"a,b\",c", {{"a,b", "c"}}},
    {"quoted_doubled_quote", "\"say \"\"hi\"\"\",x", {{"say \"hi\"", "x"}}},
    {"quoted_line_breaks", "\"l1\nl2\r\nl3\",x\ny", {{"l1\nl2\r\nl3", "x"}, {"y"}}},
    {"quoted_empty", "\"\",\"\"\n", {{"", ""}}},
    {"quoted_blank_line_is_a_field", "\"\n\"\n", {{"\n"}}},
    {"unterminated_quote_runs_to_end", "a,\"b,c\nd,e", {{"a", "b,c\nd,e"}}},
    {"stray_quote_is_literal", "a\"b,c\"\n", {{"a\"b", "c\""}}},
    {"text_after_closing_quote_is_literal", "\"ab\"c\"d,e", {{"abc\"d", "e"}}},
    {"quote_after_blank_is_literal", " \"a,b\"", {{" \"a", "b\""}}},
    {"invalid_utf8_record_is_unreadable", "ok\nbad\xff,x\nnext", {{"ok"}, {"<unreadable>"}, {"next"}}},
    {"utf8_kept", "Usuário,Senha\n", {{"Usuário", "Senha"}}},
};

// gtest needs the generated names to be unique within the suite and made of letters, digits and
// underscores, which the case names above keep to.
INSTANTIATE_TEST_SUITE_P(All, CsvReaderRecords, ::testing::ValuesIn(record_cases),
                         core::testing::case_name);

// The second record is shorter, so the string overload must shrink the vector from three fields to
// one, or b and c of the first record would remain. The repeated call at the end shows that the
// end is a stable state: the position stays at the text's size, so asking again gives the same
// answer.
TEST(CsvReader, ReusesTheFieldsOfALongerRecord) {
    CsvReader reader("a,b,c\nd\n");
    std::vector<std::string> fields;
    ASSERT_EQ(reader.next(fields), CsvRead::record);
    ASSERT_EQ(reader.next(fields), CsvRead::record);
    EXPECT_EQ(fields, std::vector<std::string>{"d"});
    EXPECT_EQ(reader.next(fields), CsvRead::end);
    EXPECT_EQ(reader.next(fields), CsvRead::end);
}

// The estimate looks at 64 bytes at a time: every quote and line end, at every place within a chunk,
// must count as the byte-by-byte rule counts it.
std::size_t estimate_byte_by_byte(std::string_view text) {
    // Starts at one for a last record without a line end. There is no upper bound here, unlike in
    // the function under test, so the two agree only for texts whose count stays below that bound,
    // as the short ones used here do.
    std::size_t lines = 1;
    bool quoted = false;
    for (const char c : text) {
        // The quote is toggled before the line end is tested, in the same order as the tail loop
        // of the estimate. A doubled quote toggles twice and so leaves the state as it was.
        quoted ^= c == '"';
        lines += !quoted && c == '\n';
    }
    return lines;
}

// Both sides toggle on quotes that the reader would keep as literal characters too, so this
// compares the counting rule and not the number of records read.
TEST(CsvRecordEstimate, CountsLineEndsOutsideQuotesAtEveryOffset) {
    const std::string_view shapes[] = {
        "a,b\nc,d\n", "\"x\ny\"\nz\n", "\"\"\n\"\"\"\n\n\"\n", "\n\n\n\n\n\n\n\n\n", "\"unterminated\n\n",
        "q\"\"\"\"\"\"\"\"\n\"\n", "\r\n\"a\r\nb\"\r\n", "no line end at all",
    };
    for (const std::string_view shape : shapes) {
        // The padding moves each shape through the first two chunks of 64 bytes and into the
        // third. With 63 bytes before "\"x\ny\"\nz\n", the opening quote is the last byte of the
        // first chunk, so the open state must be carried over: the line end at byte 65 is not
        // counted, those at 68 and 70 are, and the result is 3.
        for (std::size_t padding = 0; padding < 140; ++padding) {
            // The suffix of 0 to 4 bytes varies how much text follows the shape, so the last line
            // end is not always the last byte.
            const std::string text = std::string(padding, 'p') + std::string(shape) + std::string(padding % 5, 's');
            EXPECT_EQ(csv_record_estimate(text), estimate_byte_by_byte(text)) << padding << ": " << shape;
        }
    }
}

// Fields are found a block at a time too: a separator at any place of a block ends the field there.
TEST(CsvReader, FindsEachSeparatorAtEveryOffset) {
    for (const std::string_view separator : {",", "\r", "\n", "\r\n"}) {
        // The separator's offset in the text equals the length, so this loop walks it through
        // block positions and through the byte-by-byte tail. The text ends with a field that has
        // no separator after it, which must stop at the end of the text.
        for (std::size_t length = 0; length < 36; ++length) {
            const std::string first(length, 'f');
            const std::string text = first + std::string(separator) + "second" + std::string(separator) + first;
            // A comma keeps the three values in one record, while a line end of any kind makes
            // three records of one field each.
            const Records expected = separator == "," ? Records{{first, "second", first}}
                                                      : Records{{first}, {"second"}, {first}};
            // With length 0 the text starts and ends at the separator. For a line end this means a
            // blank line first and nothing after the last one, so only "second" is left; for a
            // comma the two empty fields still count.
            EXPECT_EQ(read_all(text), length == 0 && separator != "," ? Records{{"second"}} : expected)
                << length << " " << int(separator[0]);
        }
    }
}

// Views of a record point into the text or into buffers of the reader; many fields that need a buffer
// in one record must each keep their own text.
TEST(CsvReader, ViewsOfManyBufferedFieldsKeepTheirTexts) {
    std::string text;
    std::vector<std::string_view> expected;
    const std::string_view values[] = {"a\"0", "b\"1", "c\"2", "d\"3", "e\"4", "f\"5", "g\"6", "h\"7", "i\"8"};
    // Each value is written as a quoted field with its inner quote doubled: a\"0 becomes
    // \"a\"\"0\". Such a field is no plain slice of the text and has to be built in a buffer,
    // while the "plain" field after it is a view into the text.
    for (const std::string_view value : values) {
        text += '"';
        text += value.substr(0, 1);
        text += "\"\"";
        text += value.substr(2);
        text += "\",";
        text += "plain,";
        expected.push_back(value);
        expected.push_back("plain");
    }
    // The tenth buffered field has text after its closing quote, the other reason for building
    // one. The second record then needs a single buffer, which must be overwritten and not
    // extended.
    text += "\"tail\"x\n\"a\"\"\",b\n";
    expected.push_back("tailx");

    // The reader keeps a view of the text, so the text must be complete before this line and must
    // not change while views are in use.
    CsvReader reader(text);
    std::vector<std::string_view> fields;
    ASSERT_EQ(reader.next(fields), CsvRead::record);
    // Compared before the next call, which ends the life of the views. Ten buffers make the
    // reader's vector grow while earlier fields already point into it; a short string usually
    // keeps its characters inside the object, so moving it would leave those views dangling unless
    // the reader sets them again at the end of the record.
    EXPECT_EQ(fields, expected);
    ASSERT_EQ(reader.next(fields), CsvRead::record);
    EXPECT_EQ(fields, (std::vector<std::string_view>{"a\"", "b"}));
    EXPECT_EQ(reader.next(fields), CsvRead::end);
}

// The scans that cut a record also note its non-ASCII bytes, to spare valid ASCII records the UTF-8
// check: an invalid byte anywhere in any kind of field, in a block or in the tail, still makes the record
// unreadable, and a valid letter there keeps it readable.
TEST(CsvReader, SeesANonAsciiByteAnywhereInTheRecord) {
    // One field of each kind: unquoted, quoted, with a doubled quote, with text after the closing
    // quote, and unterminated. The unterminated one has to come last because it runs to the end of
    // the text.
    const std::string record = "plain,\"quoted\",\"do\"\"ubled\",\"after\"text,\"un\"\"closed";
    // The upper bound is inclusive, so the byte is also appended after the last character.
    for (std::size_t place = 0; place <= record.size(); ++place) {
        // The leading field shifts the record against the block grid, so that the same place is
        // met at different positions of a block.
        for (std::size_t padding : {0, 9, 16}) {
            const std::string head = std::string(padding, 'p') + ",";
            std::string bad = head + record, good = head + record;
            // The byte 0xFF occurs in no valid UTF-8 text, so the record must be rejected whatever
            // surrounds it.
            bad.insert(head.size() + place, 1, '\xFF');
            // Both bytes of the letter go in together. Placed before an opening quote or between
            // two doubled ones, the letter changes how the fields are cut, which is why only the
            // record count and readability are checked for this text and not the fields.
            good.insert(head.size() + place, "\xC3\xA9");
            EXPECT_EQ(read_all(bad), (Records{{"<unreadable>"}})) << place << "+" << padding;
            ASSERT_EQ(read_all(good).size(), 1u) << place << "+" << padding;
            // The marker for an unreadable record also counts as one record, so the size check
            // alone would not tell the two outcomes apart.
            EXPECT_NE(read_all(good)[0], std::vector<std::string>{"<unreadable>"}) << place << "+" << padding;
        }
    }
}

// Validity is judged for a record as a whole first, then field by field: a record that is not valid
// UTF-8 as it stands can still have valid fields.
TEST(CsvReader, JudgesUtf8ByTheFieldsNotTheRawRecord) {
    // The raw bytes C3 22 A9 are not valid UTF-8, but the closing quote is dropped and the literal
    // text after it is appended, so the field becomes C3 A9, a valid letter.
    EXPECT_EQ(read_all("\"\xC3\"\xA9,x\n"), (Records{{"\xC3\xA9", "x"}}));         // halves joined around a quote
    // Here the quote is doubled and stays in the field, so the two halves remain apart and both
    // the record and the field are invalid.
    EXPECT_EQ(read_all("\"\xC3\"\"\xA9\",x\n"), (Records{{"<unreadable>"}}));      // kept apart by a quote
    // The first record is valid as a whole, with multi-byte characters inside and outside quotes.
    // In the second the comma splits a character into two fields, and neither half is valid alone.
    EXPECT_EQ(read_all("a,\"b\xE2\x82\xAC\",\xC3\xA9\n\xC3,\xA9\n"), (Records{{"a", "b\xE2\x82\xAC", "\xC3\xA9"}, {"<unreadable>"}}));
}

// ---- columns ----

struct RoleCase {
    std::string_view name;
    friend void PrintTo(const RoleCase& c, std::ostream* os) { *os << c.name; }
    std::string_view header;
    std::optional<CsvRole> expected;
};

class CsvHeaderRole : public ::testing::TestWithParam<RoleCase> {};

// Several headers match more than one role, so these cases pin the order of the tests as well as
// the words they look for.
TEST_P(CsvHeaderRole, MatchesTheFirstRowOfTheTable) {
    EXPECT_EQ(csv_header_role(GetParam().header), GetParam().expected);
}

// User-name headers are looked for first, since "nome de usuário" also contains "nome". The words
// "username" and "login" must match the entire header, blanks included: "username " fails that
// test and becomes a title through "name", while " login" matches nothing. "USUÁRIO" depends on
// lower-casing beyond ASCII.
const RoleCase role_cases[] = {
    {"website_name", "Website name", CsvRole::title},
    {"name", "name", CsvRole::title},
    {"title_upper", "TITLE", CsvRole::title},
    {"nome", "Nome", CsvRole::title},
    {"url", "URL", CsvRole::address},
    {"website_url", "Website URL", CsvRole::address},
    {"link", "Link", CsvRole::address},
    {"username_any_case", "UserName", CsvRole::username},
    {"login", "Login", CsvRole::username},
    {"login_name", "Login Name", CsvRole::username},
    {"usuario", "Usuário", CsvRole::username},
    {"usuario_upper", "USUÁRIO", CsvRole::username},
    {"usuario_inside", "nome de usuário", CsvRole::username},
    {"login_with_blank_is_not_exact", " login", std::nullopt},
    {"username_with_blank_is_a_title", "username ", CsvRole::title},
    {"password_with_blank", " password", CsvRole::password},
    {"senha", "Senha", CsvRole::password},
    {"comment", "Comment", CsvRole::notes},
    {"notas", "Notas", CsvRole::notes},
    {"notes", "NOTES", CsvRole::notes},
    // The first matching row decides: "name" beats "password".
    {"password_name_is_a_title", "Password name", CsvRole::title},
    {"url_beats_password", "password url", CsvRole::address},
    {"unknown", "E-mail", std::nullopt},
    {"empty", "", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(All, CsvHeaderRole, ::testing::ValuesIn(role_cases),
                         core::testing::case_name);

// The expected columns are listed by position in the order title, address, username, password,
// notes, not in the order of the headers.
struct ColumnsCase {
    std::string_view name;
    friend void PrintTo(const ColumnsCase& c, std::ostream* os) { *os << c.name; }
    std::vector<std::string> headers;
    CsvColumns expected;
};

class AssignCsvColumns : public ::testing::TestWithParam<ColumnsCase> {};

// Compares member by member because CsvColumns defines no equality, which also makes a failure
// name the role that went wrong.
TEST_P(AssignCsvColumns, GivesEachRoleItsFirstColumn) {
    const CsvColumns got = assign_csv_columns(GetParam().headers);
    const CsvColumns& want = GetParam().expected;
    EXPECT_EQ(got.title, want.title);
    EXPECT_EQ(got.address, want.address);
    EXPECT_EQ(got.username, want.username);
    EXPECT_EQ(got.password, want.password);
    EXPECT_EQ(got.notes, want.notes);
}

// In the duplicates case "Senha" takes the password role at index 0 and "Name" the title at 1, so
// "Password" and "Title" find their roles taken and are dropped.
const ColumnsCase columns_cases[] = {
    {"english", {"name", "url", "username", "password", "comment"}, {0, 1, 2, 3, 4}},
    {"portuguese", {"Nome", "URL", "Usuário", "Senha", "Notas"}, {0, 1, 2, 3, 4}},
    {"reordered", {"Password", "Login", "Website URL", "Website name"}, {3, 2, 1, 0, std::nullopt}},
    {"duplicates_keep_the_first", {"Senha", "Name", "Password", "Title"}, {1, std::nullopt, std::nullopt, 0, std::nullopt}},
    // A second title header is ignored and never tried as a password, though it contains one.
    {"ignored_header_not_tried_later", {"name", "name password"}, {0, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
    {"none", {"a", "b"}, {}},
    {"empty_header_row", {}, {}},
};

INSTANTIATE_TEST_SUITE_P(All, AssignCsvColumns, ::testing::ValuesIn(columns_cases),
                         core::testing::case_name);

// ---- logins ----

// Columns of the header "name,url,username,password,comment".
const CsvColumns all_columns{0, 1, 2, 3, 4};
// Columns of the header "url,username,password": no title, no notes.
const CsvColumns without_title{std::nullopt, 0, 1, 2, std::nullopt};

// The fields follow the header order (title, address, user name, password, notes), while CsvLogin
// lists the address after the password. The second and later values therefore change places
// between the two.
struct LoginCase {
    std::string_view name;
    friend void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }
    CsvColumns columns;
    std::vector<std::string> fields;
    std::optional<CsvLogin> expected;
};

class CsvLoginFromRecord : public ::testing::TestWithParam<LoginCase> {};

TEST_P(CsvLoginFromRecord, AppliesTheRecordRules) {
    const auto got = csv_login_from_record(GetParam().fields, GetParam().columns);
    const auto& want = GetParam().expected;
    ASSERT_EQ(got.has_value(), want.has_value());
    // Both sides are known to be empty here, so there is nothing to compare and neither may be
    // dereferenced.
    if (!want) return;
    EXPECT_EQ(got->title, want->title);
    EXPECT_EQ(got->username, want->username);
    EXPECT_EQ(got->password, want->password);
    EXPECT_EQ(got->url, want->url);
    EXPECT_EQ(got->notes, want->notes);
    EXPECT_EQ(got->totp_secret, want->totp_secret);
}

// A missing title and a blank one are treated differently. With no title column, or a record too
// short to reach it, the title is "Sem Título", which is not empty, so the record is kept even
// when the rest is empty. A blank title keeps the record only if a user name or password is
// present, and then takes the trimmed address: " u " gives the title u. An address or notes alone
// do not save it.
const LoginCase login_cases[] = {
    {"full_record", all_columns, {"Mail", "https://m.example", "ana", "pw", "note"},
     CsvLogin{"Mail", "ana", "pw", "https://m.example", "note", std::nullopt}},
    {"values_trimmed", all_columns, {" Mail\t", " u ", " ana ", "\u00a0pw ", "  note\n"},
     CsvLogin{"Mail", "ana", "pw", "u", "note", std::nullopt}},
    {"no_title_column_even_all_empty", without_title, {"", "", ""},
     CsvLogin{"Sem Título", "", "", "", std::nullopt, std::nullopt}},
    {"short_record_missing_title_field", all_columns, {},
     CsvLogin{"Sem Título", "", "", "", std::nullopt, std::nullopt}},
    {"short_record_gets_empty_values", all_columns, {"Mail", "u"},
     CsvLogin{"Mail", "", "", "u", std::nullopt, std::nullopt}},
    {"fields_beyond_header_ignored", all_columns, {"Mail", "u", "ana", "pw", "n", "extra", "more"},
     CsvLogin{"Mail", "ana", "pw", "u", "n", std::nullopt}},
    {"blank_title_and_no_credentials_skipped", all_columns, {"  ", "u", "", " ", "note"}, std::nullopt},
    {"blank_title_takes_address", all_columns, {"", " u ", "ana", "", ""},
     CsvLogin{"u", "ana", "", "u", std::nullopt, std::nullopt}},
    {"blank_title_password_only", all_columns, {"", "", "", "pw", ""},
     CsvLogin{"Conta Importada", "", "pw", "", std::nullopt, std::nullopt}},
    {"blank_notes_are_absent", all_columns, {"Mail", "", "ana", "", " \n "},
     CsvLogin{"Mail", "ana", "", "", std::nullopt, std::nullopt}},
    {"notes_give_totp_secret", all_columns, {"Mail", "", "ana", "", "otpauth://totp/a?secret=jbakq3syrdoz7pza&x=1"},
     CsvLogin{"Mail", "ana", "", "", "otpauth://totp/a?secret=jbakq3syrdoz7pza&x=1", "JBFHX9CSUMMI2IFV"}},
    {"short_secret_gives_none", all_columns, {"Mail", "", "ana", "", "secret=abc"},
     CsvLogin{"Mail", "ana", "", "", "secret=abc", std::nullopt}},
};

INSTANTIATE_TEST_SUITE_P(All, CsvLoginFromRecord, ::testing::ValuesIn(login_cases),
                         core::testing::case_name);

// ---- the export ----

using import_test::ExpectedItem;
using import_test::login;

struct ExportCase {
    std::string_view name;
    friend void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }
    std::string_view text;
    std::vector<ExpectedItem> expected;
};

class ImportKasperskyCsv : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ImportKasperskyCsv, AppendsTheRecordsAsLogins) {
    Vault vault = import_test::empty_vault();
    auto random = testing::FakeRandom::counting();
    const VaultFolder folder = VaultFolder::custom("Importados");
    const auto count = import_kaspersky_csv(GetParam().text, vault, folder, import_test::fixed_now, random);
    // Stops the test on an error, because the next line reads the count.
    ASSERT_TRUE(count.has_value());
    EXPECT_EQ(*count, GetParam().expected.size());
    import_test::expect_items(vault.items, GetParam().expected);
    for (const auto& item : vault.items) import_test::expect_import_stamp(item, folder);
    // The vault's time moves only when an item is appended, so an import that yields nothing must
    // leave it as it was.
    EXPECT_EQ(vault.updated_at, vault.items.empty() ? import_test::empty_vault().updated_at : import_test::fixed_now);
}

// The expected logins are given as title, user name, password, address, then the optional notes
// and TOTP secret. Where fewer logins than lines are expected, records were skipped or joined:
// among the blank titles the first has only an address and is dropped, and in the unterminated
// case the open quote takes in the line of B, which ends up in the notes of A.
const ExportCase export_cases[] = {
    {"english_headers",
     "Website name,Website URL,Login,Password,Comment\n"
     "Mail,https://mail.example.com,ana@example.com,s3cr3t,first note\n"
     "Forum,forum.example.org,ana,pw2,\n",
     {login("Mail", "ana@example.com", "s3cr3t", "https://mail.example.com", "first note"),
      login("Forum", "ana", "pw2", "forum.example.org")}},
    {"portuguese_headers_crlf",
     "Nome,URL,Usuário,Senha,Notas\r\n"
     "Banco,https://banco.example,joão,senha1,\r\n",
     {login("Banco", "joão", "senha1", "https://banco.example")}},
    {"quoted_commas_quotes_and_line_breaks",
     "name,url,username,password,notes\n"
     "\"Mail, work\",m.example,\"ana \"\"A\"\"\",\"p,w\",\"line 1\nline 2\"\n",
     {login("Mail, work", "ana \"A\"", "p,w", "m.example", "line 1\nline 2")}},
    {"short_and_long_records",
     "name,url,username,password,notes\n"
     "Short,s.example\n"
     "Long,l.example,u,p,n,extra,more\n",
     {login("Short", "", "", "s.example"), login("Long", "u", "p", "l.example", "n")}},
    {"values_trimmed",
     "name,url,username,password\n"
     "  Mail ,\" m.example \",\tana ,  pw  \n",
     {login("Mail", "ana", "pw", "m.example")}},
    {"no_title_column_every_record_untitled",
     "url,password\n"
     ",\n"
     "x.example,pw\n",
     {login("Sem Título", "", "", ""), login("Sem Título", "", "pw", "x.example")}},
    {"blank_title_rules",
     "name,url,username,password\n"
     " ,a.example,,\n"
     ",b.example,bob,\n"
     ",,,pw\n",
     {login("b.example", "bob", "", "b.example"), login("Conta Importada", "", "pw", "")}},
    {"blank_lines_are_no_records",
     "url,password\n\nx.example,pw\n\r\n\n",
     {login("Sem Título", "", "pw", "x.example")}},
    {"notes_give_the_totp_secret",
     "name,username,notes\n"
     "A,ana,otpauth://totp/A?secret=jbakq3syrdoz7pza&issuer=A\n"
     "B,bob,\"secret=JBFHX9CSUMMI2IFV\nrest of my notes\"\n"
     "C,cid,secret=abcdefg\n",
     {login("A", "ana", "", "", "otpauth://totp/A?secret=jbakq3syrdoz7pza&issuer=A", "JBFHX9CSUMMI2IFV"),
      login("B", "bob", "", "", "secret=JBFHX9CSUMMI2IFV\nrest of my notes", "JBFHX9CSUMMI2IFV"),
      login("C", "cid", "", "", "secret=abcdefg")}},
    {"duplicate_headers_use_the_first",
     "Name,Title,Password,Senha\n"
     "first,second,p1,p2\n",
     {login("first", "", "p1", "")}},
    {"byte_order_mark_dropped",
     "\xEF\xBB\xBFname,password\nMail,pw\n",
     {login("Mail", "", "pw", "")}},
    {"unreadable_record_skipped",
     "name,password\nA,1\nB\xff,2\nC,3\n",
     {login("A", "", "1", ""), login("C", "", "3", "")}},
    {"unterminated_quote_runs_to_the_end",
     "name,password,notes\nA,1,\"open\nB,2,x\n",
     {login("A", "", "1", "", "open\nB,2,x")}},
    {"header_alone", "name,url,username,password\n", {}},
    {"empty_text", "", {}},
    {"no_user_name_or_password_column", "name,url,notes\nMail,m.example,n\n", {}},
    {"login_with_blank_before_is_no_user_name_column", "name, login\nMail,ana\n", {}},
};

INSTANTIATE_TEST_SUITE_P(All, ImportKasperskyCsv, ::testing::ValuesIn(export_cases),
                         core::testing::case_name);

// Only the header row can make the import fail; the same invalid byte in a later record just skips
// that record. The error is returned before anything is appended, so the vault stays empty.
TEST(ImportKasperskyCsvHeader, UnreadableHeaderIsAnImportError) {
    Vault vault = import_test::empty_vault();
    auto random = testing::FakeRandom::counting();
    const auto result = import_kaspersky_csv("name,pass\xffword\nA,1\n", vault, VaultFolder{}, import_test::fixed_now, random);
    // Must stop the test on success, since the lines below read the error.
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, CoreErrorKind::import);
    EXPECT_TRUE(core_error_text(result.error()).starts_with("Erro de importação: "));
    EXPECT_TRUE(vault.items.empty());
}

// Items are appended without looking for equal ones, so the second run adds A and B again at
// indexes 2 and 3, behind the first pair at 0 and 1. Equal titles must still get different
// identifiers.
TEST(ImportKasperskyCsvTwice, DoublesTheItemsWithNewIdentifiers) {
    constexpr std::string_view text = "name,username\nA,ana\nB,bob\n";
    Vault vault = import_test::empty_vault();
    auto random = testing::FakeRandom::counting();
    ASSERT_EQ(*import_kaspersky_csv(text, vault, VaultFolder{}, import_test::fixed_now, random), 2u);
    ASSERT_EQ(*import_kaspersky_csv(text, vault, VaultFolder{}, import_test::fixed_now, random), 2u);
    // Guards the indexing below, which would read past the end if a run had added fewer items.
    ASSERT_EQ(vault.items.size(), 4u);
    EXPECT_EQ(vault.items[2].title, "A");
    EXPECT_EQ(vault.items[3].title, "B");
    EXPECT_NE(vault.items[0].id, vault.items[2].id);
    EXPECT_NE(vault.items[1].id, vault.items[3].id);
}

}  // namespace
}  // namespace tarvek::core
