#include "core/importers/kaspersky/kaspersky_csv.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/importers/kaspersky/import_test_support.h"
#include "core/testing/fake_random.h"

namespace tarvek::core {
namespace {

using import_test::ExpectedItem;
using import_test::login;

struct Case {
    std::string_view name;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
    std::string_view text;
    std::vector<ExpectedItem> expected;
};

class ImportKasperskyCsv : public ::testing::TestWithParam<Case> {};

TEST_P(ImportKasperskyCsv, AppendsTheRecordsAsLogins) {
    Vault vault = import_test::empty_vault();
    auto random = testing::FakeRandom::counting();
    const VaultFolder folder = VaultFolder::custom("Importados");
    const auto count = import_kaspersky_csv(GetParam().text, vault, folder, import_test::fixed_now, random);
    ASSERT_TRUE(count.has_value());
    EXPECT_EQ(*count, GetParam().expected.size());
    import_test::expect_items(vault.items, GetParam().expected);
    for (const auto& item : vault.items) import_test::expect_import_stamp(item, folder);
    EXPECT_EQ(vault.updated_at, vault.items.empty() ? import_test::empty_vault().updated_at : import_test::fixed_now);
}

const Case cases[] = {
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
     "A,ana,otpauth://totp/A?secret=jbswy3dpehpk3pxp&issuer=A\n"
     "B,bob,\"secret=JBSWY3DPEHPK3PXP\nrest of my notes\"\n"
     "C,cid,secret=abcdefg\n",
     {login("A", "ana", "", "", "otpauth://totp/A?secret=jbswy3dpehpk3pxp&issuer=A", "JBSWY3DPEHPK3PXP"),
      login("B", "bob", "", "", "secret=JBSWY3DPEHPK3PXP\nrest of my notes", "JBSWY3DPEHPK3PXP"),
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

INSTANTIATE_TEST_SUITE_P(All, ImportKasperskyCsv, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImportKasperskyCsvHeader, UnreadableHeaderIsAnImportError) {
    Vault vault = import_test::empty_vault();
    auto random = testing::FakeRandom::counting();
    const auto result = import_kaspersky_csv("name,pass\xffword\nA,1\n", vault, VaultFolder{}, import_test::fixed_now, random);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, CoreErrorKind::import);
    EXPECT_TRUE(core_error_text(result.error()).starts_with("Erro de importação: "));
    EXPECT_TRUE(vault.items.empty());
}

TEST(ImportKasperskyCsvTwice, DoublesTheItemsWithNewIdentifiers) {
    constexpr std::string_view text = "name,username\nA,ana\nB,bob\n";
    Vault vault = import_test::empty_vault();
    auto random = testing::FakeRandom::counting();
    ASSERT_EQ(*import_kaspersky_csv(text, vault, VaultFolder{}, import_test::fixed_now, random), 2u);
    ASSERT_EQ(*import_kaspersky_csv(text, vault, VaultFolder{}, import_test::fixed_now, random), 2u);
    ASSERT_EQ(vault.items.size(), 4u);
    EXPECT_EQ(vault.items[2].title, "A");
    EXPECT_EQ(vault.items[3].title, "B");
    EXPECT_NE(vault.items[0].id, vault.items[2].id);
    EXPECT_NE(vault.items[1].id, vault.items[3].id);
}

}  // namespace
}  // namespace tarvek::core
