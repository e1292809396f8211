/*
 * Checks how each kind of item payload is read from JSON and written back. A case's payload is
 * wrapped in a whole vault text, which goes through two readers, one for the text and one for a
 * parsed JSON value; both give an error and the vault written again. Only when the error is empty
 * is that output searched for the fragment the case names. A smaller suite gives each kind an
 * empty object and expects its first key to be reported missing.
 */
#include "core/models/payload_json.h"

#include <gtest/gtest.h>

#include "core/models/vault_json_test_support.h"
#include "core/testing/case_name.h"

namespace tarvek::core::testing {
namespace {

// A fixture type of its own, because googletest ties tests and their parameters to the fixture:
// the cases below run through the two tests here, not through tests declared on the base class.
class PayloadReaders : public VaultReaders {};

TEST_P(PayloadReaders, TextReader) {
    const auto [error, written] = read_text(GetParam().text);
    EXPECT_EQ(error, GetParam().text_error);
    // The actual error decides, not the expected one, so an unexpected failure is reported once,
    // by the comparison above, without a second complaint about the fragment.
    if (error.empty()) {
        // The output holds the whole vault, so a case names just the part that matters. The
        // fragment also pins the key order: LoginKeysInAnyOrder puts url first and username last,
        // yet expects username to be written first.
        EXPECT_NE(written.find(GetParam().written), std::string::npos) << written;
    }
}

TEST_P(PayloadReaders, ValueReader) {
    const auto [error, written] = read_value(GetParam().text);
    // The two expected errors differ in LoginTotpTwiceFirstNull alone. The text reader refuses the
    // repeated key even though its first value is null; a parsed JSON object keeps one value per
    // key, here the last, so this reader succeeds and "k" is written.
    EXPECT_EQ(error, GetParam().value_error);
    if (error.empty()) {
        EXPECT_NE(written.find(GetParam().written), std::string::npos) << written;
    }
}

// Builds a case on which both readers must agree. Errors are given without line and column, so one
// text serves both. A case that should read needs a fragment too, since the empty default is found
// in every output.
ReaderCase both(std::string name, std::string kind, std::string payload, std::string error, std::string written = {}) {
    return {std::move(name), vault_with_payload(kind, payload), error, error, std::move(written)};
}

// The size goes in as raw JSON, so a case can try other tokens than plain integers: file("2.0")
// gives "file_size":2.0, and file("\"5\"") gives a string.
std::string file(std::string_view size) {
    return R"({"file_name":"a.txt","file_size":)" + std::string(size) + R"(,"mime_type":"text/plain"})";
}

// Complete for Wifi, but used under Login to show that the kind comes from the key around the
// payload, not from its shape: password is there, username is not, so username is reported.
constexpr std::string_view wifi = R"({"ssid":"s","password":"p","security":"WPA2","hidden":false})";
// Lacks only the optional pin, so as a CreditCard it reads and is written with "pin":null.
constexpr std::string_view card = R"({"cardholder_name":"A","card_number":"1","expiration_month":"12","expiration_year":"2030","cvv":"123","brand":"B"})";

// An absent optional key is written as null, while an empty string stays empty. A required key
// must be present in its exact spelling and case, and null does not stand in for it; unknown keys
// are dropped. The array form counts optional fields too: a Login of three elements fails with
// "invalid length 3", and one with null as its fourth reads.
std::vector<ReaderCase> payload_cases() {
    // file_size takes the full u64 range: 18446744073709551615 reads, and one more is reported as
    // floating point. 2.0 and 1e3 are refused for their notation although their values are whole,
    // and -0 counts as floating point, whereas -1 is an integer out of range.
    return {
        both("LoginWithoutTotp", "Login", R"({"username":"u","password":"p","url":"x"})", "",
             R"({"Login":{"username":"u","password":"p","url":"x","totp_secret":null}})"),
        both("LoginEmptyTotp", "Login", R"({"username":"u","password":"p","url":"x","totp_secret":""})", "",
             R"("totp_secret":"")"),
        both("LoginTotpNumber", "Login", R"({"username":"u","password":"p","url":"x","totp_secret":5})",
             "invalid type: integer `5`, expected a string"),
        both("LoginArrayThree", "Login", R"(["u","p","x"])", "invalid length 3, expected struct LoginPayload with 4 elements"),
        both("LoginArrayFourNull", "Login", R"(["u","p","x",null])", "", R"("totp_secret":null)"),
        both("LoginWithoutUrl", "Login", R"({"username":"u","password":"p"})", "missing field `url`"),
        both("LoginUserNameKey", "Login", R"({"user_name":"u","password":"p","url":"x"})", "missing field `username`"),
        both("LoginNotARecord", "Login", R"("x")", "invalid type: string \"x\", expected struct LoginPayload"),
        both("LoginNull", "Login", "null", "invalid type: null, expected struct LoginPayload"),
        both("WifiShapedUnderLogin", "Login", std::string(wifi), "missing field `username`"),
        {"LoginTotpTwiceFirstNull",
         vault_with_payload("Login", R"({"username":"u","password":"p","url":"x","totp_secret":null,"totp_secret":"k"})"),
         "duplicate field `totp_secret`", "", R"("totp_secret":"k")"},
        {"LoginKeysInAnyOrder", vault_with_payload("Login", R"({"url":"x","totp_secret":"k","password":"p","username":"u"})"), "",
         "", R"({"username":"u","password":"p","url":"x","totp_secret":"k"})"},

        both("WifiWithoutHidden", "Wifi", R"({"ssid":"s","password":"p","security":"WPA2"})", "missing field `hidden`"),
        both("WifiHiddenString", "Wifi", R"({"ssid":"s","password":"p","security":"WPA2","hidden":"true"})",
             "invalid type: string \"true\", expected a boolean"),
        both("WifiHiddenNumber", "Wifi", R"({"ssid":"s","password":"p","security":"WPA2","hidden":1})",
             "invalid type: integer `1`, expected a boolean"),
        both("WifiHiddenNull", "Wifi", R"({"ssid":"s","password":"p","security":"WPA2","hidden":null})",
             "invalid type: null, expected a boolean"),
        both("WifiArrayTextHidden", "Wifi", R"(["s","p","WPA2","x"])", "invalid type: string \"x\", expected a boolean"),
        both("WifiArray", "Wifi", R"(["s","p","WPA2",true])", "", std::string(R"({"Wifi":{"ssid":"s","password":"p","security":"WPA2","hidden":true}})")),

        both("CardMonthNumber", "CreditCard",
             R"({"cardholder_name":"A","card_number":"1","expiration_month":12,"expiration_year":"2030","cvv":"1","brand":"B"})",
             "invalid type: integer `12`, expected a string"),
        both("CardCvvUpperCase", "CreditCard",
             R"({"cardholder_name":"A","card_number":"1","expiration_month":"12","expiration_year":"2030","CVV":"1","brand":"B"})",
             "missing field `cvv`"),
        both("CardWithoutPin", "CreditCard", std::string(card), "", R"("brand":"B","pin":null})"),
        both("CardShapedUnderDocument", "PersonalDocument", std::string(card), "missing field `doc_type`"),

        both("DocumentRequiredOnly", "PersonalDocument", R"({"doc_type":"CPF","number":"1","full_name":"A"})", "",
             R"("full_name":"A","issuing_agency":null,"issue_date":null,"expiration_date":null})"),
        both("DocumentNumberAsNumber", "PersonalDocument", R"({"doc_type":"CPF","number":1,"full_name":"A"})",
             "invalid type: integer `1`, expected a string"),

        both("NoteExtraKey", "SecureNote", R"({"content":"c","color":{"r":[1,2]}})", "", R"({"SecureNote":{"content":"c"}})"),
        both("NoteEmptyArray", "SecureNote", "[]", "invalid length 0, expected struct SecureNotePayload with 1 element"),
        both("NoteContentNull", "SecureNote", R"({"content":null})", "invalid type: null, expected a string"),

        both("AddressArrayNine", "Address", R"(["r","s","1",null,"n","c","st","z","BR"])",
             "invalid length 9, expected struct AddressPayload with 10 elements"),
        both("AddressArrayTenWithNulls", "Address", R"(["r","s","1",null,"n","c","st","z","BR",null])", "",
             R"("number":"1","complement":null,"neighborhood":"n")"),
        both("AddressWithoutCountry", "Address",
             R"({"recipient_name":"r","street":"s","number":"1","neighborhood":"n","city":"c","state":"st","zip_code":"z"})",
             "missing field `country`"),
        both("AddressZipNumber", "Address",
             R"({"recipient_name":"r","street":"s","number":"1","neighborhood":"n","city":"c","state":"st","zip_code":1,"country":"BR"})",
             "invalid type: integer `1`, expected a string"),
        both("AddressZipUpperCase", "Address",
             R"({"recipient_name":"r","street":"s","number":"1","neighborhood":"n","city":"c","state":"st","ZIP_CODE":"z","country":"BR"})",
             "missing field `zip_code`"),

        both("PasskeyRpNull", "Passkey", R"({"rp_id":null,"user_name":"u","credential_id":"c","authenticator_type":"t","created_at":""})",
             "invalid type: null, expected a string"),
        both("PasskeyCreatedEmpty", "Passkey",
             R"({"rp_id":"r","user_name":"u","credential_id":"c","authenticator_type":"t","created_at":""})", "",
             R"("created_at":""})"),
        both("PasskeyCreatedFreeText", "Passkey",
             R"({"rp_id":"r","user_name":"u","credential_id":"c","authenticator_type":"t","created_at":"ontem"})", "",
             R"("created_at":"ontem"})"),
        both("PasskeyCreatedNumber", "Passkey",
             R"({"rp_id":"r","user_name":"u","credential_id":"c","authenticator_type":"t","created_at":5})",
             "invalid type: integer `5`, expected a string"),

        both("FileSizeZero", "SecureFile", file("0"), "", R"("file_size":0,)"),
        both("FileSizeAboveU32", "SecureFile", file("4294967296"), "", R"("file_size":4294967296,)"),
        both("FileSizeU64Max", "SecureFile", file("18446744073709551615"), "", R"("file_size":18446744073709551615,)"),
        both("FileSizeAboveU64", "SecureFile", file("18446744073709551616"),
             "invalid type: floating point `18446744073709551616.0`, expected u64"),
        both("FileSizeNegative", "SecureFile", file("-1"), "invalid value: integer `-1`, expected u64"),
        both("FileSizeMinI64", "SecureFile", file("-9223372036854775808"),
             "invalid value: integer `-9223372036854775808`, expected u64"),
        both("FileSizeMinusZero", "SecureFile", file("-0"), "invalid type: floating point `-0.0`, expected u64"),
        both("FileSizeFraction", "SecureFile", file("1.5"), "invalid type: floating point `1.5`, expected u64"),
        both("FileSizeWholeFraction", "SecureFile", file("2.0"), "invalid type: floating point `2.0`, expected u64"),
        both("FileSizeExponent", "SecureFile", file("1e3"), "invalid type: floating point `1000.0`, expected u64"),
        both("FileSizeQuoted", "SecureFile", file("\"5\""), "invalid type: string \"5\", expected u64"),
        both("FileSizeNull", "SecureFile", file("null"), "invalid type: null, expected u64"),
        both("FileSizeMissing", "SecureFile", R"({"file_name":"a","mime_type":"m"})", "missing field `file_size`"),
    };
}

// The leading :: is needed, since plain testing means tarvek::core::testing inside this namespace.
INSTANTIATE_TEST_SUITE_P(All, PayloadReaders, ::testing::ValuesIn(payload_cases()), core::testing::case_name);

struct EmptyCase {
    std::string_view kind;
    std::string_view first_key;
};

class EmptyPayload : public ::testing::TestWithParam<EmptyCase> {};

// With all fields absent, the one reported is the first in the struct, which is a required field
// in each kind. Making that field optional or moving it changes the expected key.
TEST_P(EmptyPayload, NamesTheFirstKey) {
    const std::string text = vault_with_payload(GetParam().kind, "{}");
    const std::string expected = "missing field `" + std::string(GetParam().first_key) + "`";
    EXPECT_EQ(read_text(text).first, expected);
    EXPECT_EQ(read_value(text).first, expected);
}

// One row for each name in item_category_names; a new kind needs its own row to be covered.
const EmptyCase empty_cases[] = {
    {"Login", "username"},   {"Wifi", "ssid"},      {"CreditCard", "cardholder_name"}, {"PersonalDocument", "doc_type"},
    {"SecureNote", "content"}, {"Address", "recipient_name"}, {"Passkey", "rp_id"}, {"SecureFile", "file_name"},
};

// EmptyCase has no name field; the kind serves, being unique in the table and made of letters
// only, as googletest needs for a test name.
INSTANTIATE_TEST_SUITE_P(All, EmptyPayload, ::testing::ValuesIn(empty_cases),
                         [](const auto& info) { return std::string(info.param.kind); });

}  // namespace
}  // namespace tarvek::core::testing
