/*
 * Checks the escaping of single values against a table, then the filling of whole templates,
 * including values that look like placeholders and braces that are not placeholders.
 */
#include "apps/desktop/server/phone_page_fill.h"

#include <gtest/gtest.h>

#include "core/testing/case_name.h"

namespace tarvek::app {
namespace {

// `text` is a std::string so that a case can hold a NUL byte; the escaped form contains none, so a
// C string will do.
struct EscapeCase {
    const char* name;
    std::string text;
    const char* escaped;
};

class EscapeScriptString : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeScriptString, KeepsTheTextInsideTheString) {
    EXPECT_EQ(escape_script_string(GetParam().text), GetParam().escaped);
}

// The literal is split after \xA8 because "b" is a hex digit and would be read as part of the
// escape. The euro sign in the last case also starts with 0xE2, yet must pass unchanged.
const EscapeCase escape_cases[] = {
    {"plain", "abc-123", "abc-123"},
    {"quotation_mark", "a\"b", "a\\\"b"},
    {"backslash", "a\\b", "a\\\\b"},
    {"apostrophe", "a'b", "a\\u0027b"},
    {"script_end_tag", "</script><b>", "\\u003c/script\\u003e\\u003cb\\u003e"},
    {"ampersand", "a&b", "a\\u0026b"},
    {"line_feed_and_tab", "a\nb\tc", "a\\u000ab\\u0009c"},
    {"nul", std::string("a\0b", 3), "a\\u0000b"},
    {"line_separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9", "a\\u2028b\\u2029"},
    {"accented_letters_as_themselves", "Jo\xC3\xA3o \xE2\x82\xAC", "Jo\xC3\xA3o \xE2\x82\xAC"},
};

INSTANTIATE_TEST_SUITE_P(All, EscapeScriptString, ::testing::ValuesIn(escape_cases),
                         core::testing::case_name);

TEST(FillPhonePage, FillsEachPlaceholderWithItsEscapedValue) {
    // The nonce contains "+", "/" and "=", which the escaping leaves alone, so the attribute
    // carries it exactly.
    const std::string page = fill_phone_page(
        R"(a="{{SESSION_ID}}";b="{{SESSION_MODE}}";c="{{PAIRED_DEVICE_NAME}}";<script nonce="{{SCRIPT_NONCE}}">)",
        {.session_id = "s\"1", .mode = "pair", .paired_device_name = "Meu <Celular>", .script_nonce = "bm9uY2U+/w=="});
    EXPECT_EQ(page, R"(a="s\"1";b="pair";c="Meu \u003cCelular\u003e";<script nonce="bm9uY2U+/w==">)");
}

// The values name each other in a circle, so replacing one placeholder after another over the
// whole text would give a different result.
TEST(FillPhonePage, ValuesHoldingPlaceholdersAreNotFilledAgain) {
    const std::string page = fill_phone_page(R"("{{SESSION_ID}}" "{{SESSION_MODE}}" "{{PAIRED_DEVICE_NAME}}")",
                                             {.session_id = "{{SESSION_MODE}}", .mode = "{{PAIRED_DEVICE_NAME}}",
                                              .paired_device_name = "{{SESSION_ID}}", .script_nonce = ""});
    EXPECT_EQ(page, R"("{{SESSION_MODE}}" "{{PAIRED_DEVICE_NAME}}" "{{SESSION_ID}}")");
}

// The first of three braces stays and the placeholder after it is filled; the unknown name and the
// lone last brace are copied as they are.
TEST(FillPhonePage, LeavesOtherBracesAlone) {
    EXPECT_EQ(fill_phone_page("{{{SESSION_ID}} {{X}} {", {.session_id = "v", .mode = "", .paired_device_name = "", .script_nonce = ""}),
              "{v {{X}} {");
}

}  // namespace
}  // namespace tarvek::app
