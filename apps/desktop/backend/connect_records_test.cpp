/*
 * Pins down the Connect records from outside: when a session expires, the exact JSON text of the
 * records, and which slot texts are read or refused. The expiry and slot-reading checks are
 * parameterized, running once for each row of their tables, so a new case is a new row. The other
 * tests build a record by hand and compare whole strings or single members. Times are fixed
 * instants made by `at`, so no result depends on the real clock.
 */
#include "apps/desktop/backend/connect_records.h"

#include <gtest/gtest.h>

#include "core/models/vault_json.h"
#include "core/testing/case_name.h"

namespace tarvek::backend {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

// The count is signed so that a clock before 1970 can be given, as in at(-5). The result has the
// clock's own finer tick, which lets a case add milliseconds.
system_clock::time_point at(std::int64_t unix) { return system_clock::time_point(seconds(unix)); }

struct ExpiryCase {
    const char* name;
    // GoogleTest finds this friend through the argument's type and prints the row's name in its
    // messages. A friend function leaves the struct an aggregate, so the rows can still be
    // brace-initialized.
    friend void PrintTo(const ExpiryCase& c, std::ostream* os) { *os << c.name; }
    std::uint64_t created_at;
    system_clock::time_point now;
    bool expired;
};

class SessionExpired : public ::testing::TestWithParam<ExpiryCase> {};

TEST_P(SessionExpired, FollowsTheSixtySecondRule) {
    EXPECT_EQ(session_expired(GetParam().created_at, GetParam().now), GetParam().expired);
}

// Rows sit on both sides of the limit: 60.999 seconds is cut to 60 and stays valid, 61 expires. In
// the last row the session was made under a clock before 1970 and so carries 0; once the clock is
// right its age is 1,700,000,000 seconds and it expires.
const ExpiryCase expiry_cases[] = {
    {"just_made", 1'700'000'000, at(1'700'000'000), false},
    {"sixty_seconds_is_still_valid", 1'700'000'000, at(1'700'000'060), false},
    {"sixty_and_a_fraction_is_still_valid", 1'700'000'000, at(1'700'000'060) + std::chrono::milliseconds(999), false},
    {"sixty_one_seconds_expired", 1'700'000'000, at(1'700'000'061), true},
    {"made_in_the_future", 1'700'000'100, at(1'700'000'000), false},
    {"clock_before_1970", 1'700'000'000, at(-5), false},
    {"made_before_1970_then_clock_right", 0, at(1'700'000'000), true},
};

INSTANTIATE_TEST_SUITE_P(All, SessionExpired, ::testing::ValuesIn(expiry_cases),
                         core::testing::case_name);

TEST(UnixSeconds, DropsTheFractionAndIsZeroBefore1970) {
    EXPECT_EQ(unix_seconds(at(1'700'000'000) + std::chrono::milliseconds(999)), 1'700'000'000u);
    // An instant before 1970 and 1970 itself both give 0, so the value alone does not tell them
    // apart.
    EXPECT_EQ(unix_seconds(at(-1)), 0u);
    EXPECT_EQ(unix_seconds(at(0)), 0u);
}

TEST(SessionStatus, NoSessionIsNothingAndFlagsAreFilledForAnyId) {
    EXPECT_FALSE(session_status(std::nullopt, "x", at(0)).has_value());
    const ConnectSession session{.session_id = "abc", .mode = "pair", .mobile_url = "u", .approved = true,
                                 .unlocked = false, .created_at = 100};
    // The id differs only in its last character, and the age is 200 - 100 = 100 seconds, past the
    // limit. The flags must still be the session's own.
    const auto other = session_status(session, "abd", at(200));
    ASSERT_TRUE(other.has_value());
    EXPECT_FALSE(other->id_matches);
    EXPECT_TRUE(other->approved);
    EXPECT_FALSE(other->unlocked);
    EXPECT_TRUE(other->expired);
    // A shorter id that is a prefix of the right one must not match.
    EXPECT_FALSE(session_status(session, "ab", at(100))->id_matches);
    EXPECT_TRUE(session_status(session, "abc", at(100))->id_matches);
}

TEST(ConnectRecordsJson, CompactFormsInDeclarationOrderWithTheEscapes) {
    const ConnectSession session{.session_id = "5f0c", .mode = "p\"a\\i\tr\x01\xc3\xa9", .mobile_url = "http://x/",
                                 .approved = false, .unlocked = true, .created_at = 18446744073709551615u};
    EXPECT_EQ(session.to_json(),
              R"({"session_id":"5f0c","mode":"p\"a\\i\tr\u0001é","mobile_url":"http://x/","approved":false,)"
              R"("unlocked":true,"created_at":18446744073709551615})");
    const PairedDeviceInfo info{.device_id = "d", .device_name = "Celular", .paired_at = 7};
    EXPECT_EQ(info.to_json(), R"({"device_id":"d","device_name":"Celular","paired_at":7})");
}

TEST(ConnectRecordsJson, StatusCarriesTheVaultOrNull) {
    ConnectStatus status{.session_id = "s", .mode = "unlock", .approved = true, .unlocked = true, .expired = false,
                         .vault = std::nullopt};
    // An absent vault keeps its key, with null as the value.
    EXPECT_EQ(status.to_json(),
              R"({"session_id":"s","mode":"unlock","approved":true,"unlocked":true,"expired":false,"vault":null})");
    status.vault = core::Vault{};
    status.vault->name = "Casa";
    // The expected text is built with vault_to_json, so this checks that the vault is nested as an
    // object and not as a quoted string, without fixing the vault's own format here.
    EXPECT_EQ(status.to_json(), R"({"session_id":"s","mode":"unlock","approved":true,"unlocked":true,"expired":false,"vault":)" +
                                    core::vault_to_json(*status.vault) + "}");
}

// The name holds quotes, a backslash, a non-ASCII letter and a line feed. The line feed has to be
// written as an escape, or the file would have more than seven lines.
const BiometricSlot sample_slot{
    .device_id = "0b7c1c4e-2f3a-4d5e-8f90-123456789abc",
    .device_name = "Celular \"do\" João \\ \n",
    .paired_at = 1'700'000'000,
    .nonce = "AAECAwQFBgcICQoL",
    .ciphertext = "c2VjcmV0c2VjcmV0c2VjcmV0c2VjcmV0c2VjcmV0c2VjcmV0c2VjcmV0c2VjcmV0",
};

TEST(BiometricSlotJson, FileFormIsSevenIndentedLinesWithoutAFinalLineFeed) {
    EXPECT_EQ(sample_slot.to_json(),
              "{\n"
              "  \"device_id\": \"0b7c1c4e-2f3a-4d5e-8f90-123456789abc\",\n"
              "  \"device_name\": \"Celular \\\"do\\\" João \\\\ \\n\",\n"
              "  \"paired_at\": 1700000000,\n"
              "  \"nonce\": \"AAECAwQFBgcICQoL\",\n"
              "  \"ciphertext\": \"c2VjcmV0c2VjcmV0c2VjcmV0c2VjcmV0c2VjcmV0c2VjcmV0c2VjcmV0c2VjcmV0\"\n"
              "}");
}

TEST(BiometricSlotJson, ReadsBackWhatItWrites) {
    // The text read here is the indented file form, so its line feeds and spaces are covered as
    // well.
    const auto read = BiometricSlot::from_json(sample_slot.to_json());
    // An assertion and not an expectation, because the lines below dereference the result.
    ASSERT_TRUE(read.has_value()) << read.error().message;
    EXPECT_EQ(read->device_id, sample_slot.device_id);
    EXPECT_EQ(read->device_name, sample_slot.device_name);
    EXPECT_EQ(read->paired_at, sample_slot.paired_at);
    EXPECT_EQ(read->nonce, sample_slot.nonce);
    EXPECT_EQ(read->ciphertext, sample_slot.ciphertext);
}

struct SlotCase {
    const char* name;
    friend void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.name; }
    const char* text;
    bool reads;
};

class BiometricSlotReading : public ::testing::TestWithParam<SlotCase> {};

TEST_P(BiometricSlotReading, AcceptsOnlyTheSlotForms) {
    const auto read = BiometricSlot::from_json(GetParam().text);
    EXPECT_EQ(read.has_value(), GetParam().reads);
    // Every row that reads must therefore spell device_id "a" and paired_at 5, whatever its form.
    if (read) {
        EXPECT_EQ(read->device_id, "a");
        EXPECT_EQ(read->paired_at, 5u);
    }
}

const SlotCase slot_cases[] = {
    {"object", R"({"device_id":"a","device_name":"b","paired_at":5,"nonce":"n","ciphertext":"c"})", true},
    {"any_order_and_white_space", " \t\r\n{\"ciphertext\":\"c\",\"nonce\":\"n\",\"paired_at\":5,\"device_name\":\"b\",\"device_id\":\"a\"}\n ", true},
    {"extra_key_with_nested_value",
     R"({"x":{"y":[1,{"z":null}]},"device_id":"a","device_name":"b","paired_at":5,"nonce":"n","ciphertext":"c"})", true},
    {"array_of_five", R"(["a","b",5,"n","c"])", true},
    {"escaped_key", R"({"device\u005fid":"a","device_name":"b","paired_at":5,"nonce":"n","ciphertext":"c"})", true},
    {"duplicate_key", R"({"device_id":"a","device_id":"a","device_name":"b","paired_at":5,"nonce":"n","ciphertext":"c"})", false},
    {"missing_paired_at", R"({"device_id":"a","device_name":"b","nonce":"n","ciphertext":"c"})", false},
    {"negative_paired_at", R"({"device_id":"a","device_name":"b","paired_at":-5,"nonce":"n","ciphertext":"c"})", false},
    {"minus_zero_paired_at", R"({"device_id":"a","device_name":"b","paired_at":-0,"nonce":"n","ciphertext":"c"})", false},
    {"fractional_paired_at", R"({"device_id":"a","device_name":"b","paired_at":5.0,"nonce":"n","ciphertext":"c"})", false},
    {"exponent_paired_at", R"({"device_id":"a","device_name":"b","paired_at":5e0,"nonce":"n","ciphertext":"c"})", false},
    {"quoted_paired_at", R"({"device_id":"a","device_name":"b","paired_at":"5","nonce":"n","ciphertext":"c"})", false},
    {"paired_at_past_u64", R"({"device_id":"a","device_name":"b","paired_at":18446744073709551616,"nonce":"n","ciphertext":"c"})", false},
    {"null_text_field", R"({"device_id":null,"device_name":"b","paired_at":5,"nonce":"n","ciphertext":"c"})", false},
    {"byte_order_mark", "\xef\xbb\xbf{\"device_id\":\"a\",\"device_name\":\"b\",\"paired_at\":5,\"nonce\":\"n\",\"ciphertext\":\"c\"}", false},
    {"text_after_brace", R"({"device_id":"a","device_name":"b","paired_at":5,"nonce":"n","ciphertext":"c"}x)", false},
    {"array_of_four", R"(["a","b",5,"n"])", false},
    {"array_of_six", R"(["a","b",5,"n","c","d"])", false},
    {"null", "null", false},
    {"empty", "", false},
    {"cut_short", R"({"device_id":"a","device_name":"b","paired_at":5,"nonce":"n","cipher)", false},
};

// The TEST_P above has no rows to run on until this ties it to the table.
INSTANTIATE_TEST_SUITE_P(All, BiometricSlotReading, ::testing::ValuesIn(slot_cases),
                         core::testing::case_name);

}  // namespace
}  // namespace tarvek::backend
