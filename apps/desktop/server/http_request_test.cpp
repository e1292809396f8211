/*
 * Checks how raw request bytes are judged, split into their parts and searched for parameters, and
 * how the Origin, Host and Sec-Fetch-Site headers are read. Most suites follow one pattern: a
 * struct describes a case, a constant array lists the cases, and one parameterized test runs the
 * function on each and compares the outcome. Plain tests cover what does not fit a table, such as
 * the sizes of the generated fixtures. The cases share nothing but constants, so they can run in
 * any order.
 */
#include "apps/desktop/server/http_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/desktop/server/request_locality.h"
#include "apps/desktop/server/request_params.h"
#include "core/testing/case_name.h"

namespace tarvek::app {
namespace {

// A GET of exactly `size` bytes up to and including its blank line.
std::string head_of_size(std::size_t size) {
    // The fixed parts take 29 and 36 bytes, so a size of 8192 gets 8127 letters of padding. A size
    // below 65 would wrap around in the unsigned subtraction.
    const std::string start = "GET /api/v1/connect/poll?pad=";
    const std::string rest = " HTTP/1.1\r\nHost: 127.0.0.1:48520\r\n\r\n";
    return start + std::string(size - start.size() - rest.size(), 'A') + rest;
}

// A POST head without its body, whose Content-Length makes head and body add up to the wanted
// total.
std::string post_with_length(std::size_t head_and_body) {
    const std::string head = "POST /api/v1/connect/pair HTTP/1.1\r\nContent-Length: ";
    // First guess, needed just for its number of digits; the 4 stands for the two line ends that
    // close the head. For 8192 it is 8192 - 52 - 4 = 8136, four digits, so the length becomes 8132
    // and the head 60 bytes. The result is exact as long as both numbers have equally many digits.
    std::string length = std::to_string(head_and_body - head.size() - 4);
    // The length's own digits are part of the head.
    length = std::to_string(head_and_body - head.size() - 4 - length.size());
    return head + length + "\r\n\r\n";
}

// The bytes are a std::string rather than a C string because some cases hold a NUL. `ended` is
// passed on as the peer's half-close.
struct ReadingCase {
    const char* name;
    std::string bytes;
    bool ended;
    RequestReading reading;
};

class JudgeRequest : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(JudgeRequest, RoutesOnlyWholeHeadsWithOneFraming) {
    EXPECT_EQ(judge_request(GetParam().bytes, GetParam().ended), GetParam().reading);
}

using enum RequestReading;

// Cases with a NUL give their length by hand (41, 38, 19), since a string built from the bare
// literal would stop at the NUL; the number must follow any edit of the text. The head of 8193
// bytes is tried twice: cut to 8192 it lacks the last line feed of its blank line, and whole its
// blank line ends past the limit. The 8192 total is incomplete because its body has not come yet,
// while 8193 is refused from the declared length alone. The huge length overflows the number and
// counts as too large, not as malformed.
const ReadingCase reading_cases[] = {
    {"nothing_yet", "", false, incomplete},
    {"request_line_only", "GET / HTTP/1.1\r\n", false, incomplete},
    {"head_cut_inside_header", "GET / HTTP/1.1\r\nHost: 127.0.0.1", false, incomplete},
    {"head_ended_crlf", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", false, complete},
    {"head_ended_bare_lf", "GET / HTTP/1.1\nHost: x\n\n", false, complete},
    {"head_ended_lf_then_crlf", "GET / HTTP/1.1\nHost: x\n\r\n", false, complete},
    {"header_name_any_case", "GET / HTTP/1.1\r\nhOsT: x\r\n\r\n", false, complete},
    {"body_shorter_than_declared", "POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\n12345", false, incomplete},
    {"body_as_declared", "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\n12345", false, complete},
    {"length_name_any_case", "POST / HTTP/1.1\r\ncontent-LENGTH:  3 \r\n\r\nabc", false, complete},
    {"length_counts_bytes", "POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\n\xC3\xA9", false, complete},
    {"nul_and_cr_in_the_body_are_its_own", std::string("POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\na\0\r", 41), false, complete},
    {"length_not_a_number", "POST / HTTP/1.1\r\nContent-Length: x\r\n\r\n", false, malformed},
    {"length_negative", "POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n", false, malformed},
    {"length_with_sign", "POST / HTTP/1.1\r\nContent-Length: +5\r\n\r\nabcde", false, malformed},
    {"length_empty", "POST / HTTP/1.1\r\nContent-Length:\r\n\r\n", false, malformed},
    {"length_list", "POST / HTTP/1.1\r\nContent-Length: 5, 5\r\n\r\nabcde", false, malformed},
    {"two_lengths_alike", "POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\nabcde", false, malformed},
    {"two_lengths_differing", "POST / HTTP/1.1\r\nContent-Length: 0\r\ncontent-length: 5\r\n\r\nabcde", false, malformed},
    {"transfer_encoding", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n0\r\n\r\n", false, malformed},
    {"transfer_encoding_any_case_beside_a_length", "POST / HTTP/1.1\r\nContent-Length: 5\r\ntransfer-ENCODING: identity\r\n\r\nabcde",
     false, malformed},
    {"nul_in_a_header", std::string("GET / HTTP/1.1\r\nOrigin: \0https://x\r\n\r\n", 38), false, malformed},
    {"nul_in_the_request_line", std::string("GET /\0 HTTP/1.1\r\n\r\n", 19), false, malformed},
    {"bare_cr_in_a_header", "GET / HTTP/1.1\r\nHost: x\rOrigin: https://y\r\n\r\n", false, malformed},
    {"bare_cr_in_the_request_line", "GET /\r HTTP/1.1\r\n\r\n", false, malformed},
    {"bare_cr_ending_a_half_closed_head", "GET / HTTP/1.1\r", true, malformed},
    {"length_huge", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\nab", false, body_too_large},
    {"head_and_body_of_8192", post_with_length(max_request_bytes), false, incomplete},
    {"head_and_body_of_8193", post_with_length(max_request_bytes + 1), false, body_too_large},
    {"head_of_8191", head_of_size(max_request_bytes - 1), false, complete},
    {"head_of_8192", head_of_size(max_request_bytes), false, complete},
    {"head_of_8193_as_read", head_of_size(max_request_bytes + 1).substr(0, max_request_bytes), false, head_too_large},
    {"head_of_8193_whole", head_of_size(max_request_bytes + 1), false, head_too_large},
    {"head_of_20000_as_read", head_of_size(20000).substr(0, max_request_bytes), false, head_too_large},
    {"limit_reached_without_a_line_end", std::string(max_request_bytes, 'a'), false, head_too_large},
    {"limit_reached_even_when_ended", std::string(max_request_bytes, 'a'), true, head_too_large},
    {"half_closed_head_ends_there", "GET /x HTTP/1.1\r\nHost: a\r\n", true, complete},
    {"half_closed_body_cut_short", "POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\n12345", true, complete},
    {"half_closed_head_still_refused_for_two_lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1", true,
     malformed},
};

INSTANTIATE_TEST_SUITE_P(All, JudgeRequest, ::testing::ValuesIn(reading_cases),
                         core::testing::case_name);

// The limit cases above prove something only if the generated requests have exactly the sizes they
// claim. A plain TEST may share the name JudgeRequest, as the parameterized cases are registered
// under All/JudgeRequest.
TEST(JudgeRequest, SizedFixturesHaveTheirSizes) {
    EXPECT_EQ(head_of_size(max_request_bytes).size(), max_request_bytes);
    // Adds the bytes of the head to the length it declares: 60 + 8133 = 8193. The last blank in
    // the text stands just before the digits, and stoul skips that blank and stops at the CR.
    EXPECT_EQ(post_with_length(max_request_bytes + 1).size() +
                  std::stoul(post_with_length(max_request_bytes + 1).substr(post_with_length(max_request_bytes + 1).rfind(' '))),
              max_request_bytes + 1);
}

// When `parsed` is false the four expected texts are not looked at, so such cases leave them
// empty.
struct ParseCase {
    const char* name;
    std::string bytes;
    bool parsed;
    const char* method;
    const char* path;
    const char* query;
    const char* body;
};

class ParseRequest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseRequest, SplitsLineTargetAndBody) {
    const auto& c = GetParam();
    const auto request = parse_request(c.bytes);
    // ASSERT, not EXPECT: the test has to stop here on a mismatch, or the lines below could read a
    // request that is not there.
    ASSERT_EQ(request.has_value(), c.parsed);
    // Reached without a request just when the case expects none, so the case has passed.
    if (!request) return;
    EXPECT_EQ(request->method, c.method);
    EXPECT_EQ(request->path, c.path);
    EXPECT_EQ(request->query, c.query);
    EXPECT_EQ(request->body, c.body);
}

// Two pieces on the request line are enough, so the protocol version may be missing and further
// pieces are ignored; a method alone gives nothing. A declared length cuts the body, "abcd" with
// length 2 giving "ab", and without one the body is all that follows the first blank line, later
// blank lines included. Method and target may also be parted by a Unicode blank, here U+2003 in
// its three bytes. The byte FF is not valid UTF-8 and comes out as U+FFFD, the bytes EF BF BD.
const ParseCase parse_cases[] = {
    {"plain_get", "GET /api/v1/status HTTP/1.1\r\nHost: a\r\n\r\n", true, "GET", "/api/v1/status", "", ""},
    {"query_split_at_first_question_mark", "GET /a?b=1?c HTTP/1.1\r\n\r\n", true, "GET", "/a", "b=1?c", ""},
    {"empty_query", "GET /a? HTTP/1.1\r\n\r\n", true, "GET", "/a", "", ""},
    {"no_protocol_version", "GET /mobile\r\n\r\n", true, "GET", "/mobile", "", ""},
    {"runs_of_blanks", "POST \t /x   HTTP/1.1 extra\r\n\r\n", true, "POST", "/x", "", ""},
    {"method_alone", "GET\r\n\r\n", false, "", "", "", ""},
    {"empty", "", false, "", "", "", ""},
    {"no_line_feed_at_all", "GET /x", true, "GET", "/x", "", ""},
    {"body_after_crlf_blank_line", "POST /p HTTP/1.1\r\nA: b\r\n\r\n{\"k\":1}", true, "POST", "/p", "", "{\"k\":1}"},
    {"body_after_bare_lf_blank_line", "POST /p HTTP/1.1\nA: b\n\nbody", true, "POST", "/p", "", "body"},
    {"first_blank_line_ends_the_head", "POST /p\n\nfirst\r\n\r\nsecond", true, "POST", "/p", "", "first\r\n\r\nsecond"},
    {"lf_then_crlf_blank_line", "POST /p\nA: b\n\r\nbody", true, "POST", "/p", "", "body"},
    {"body_is_its_declared_length", "POST /p HTTP/1.1\r\nContent-Length: 2\r\n\r\nabcd", true, "POST", "/p", "", "ab"},
    {"declared_empty_body", "POST /p HTTP/1.1\r\nContent-Length: 0\r\n\r\nabcd", true, "POST", "/p", "", ""},
    {"target_not_decoded", "GET /a%20b?x=%41 HTTP/1.1\r\n\r\n", true, "GET", "/a%20b", "x=%41", ""},
    {"invalid_utf8_replaced", "GET /\xFF HTTP/1.1\r\n\r\n", true, "GET", "/\xEF\xBF\xBD", "", ""},
    {"unicode_blank_splits", "GET\xE2\x80\x83/x HTTP/1.1\r\n\r\n", true, "GET", "/x", "", ""},
};

INSTANTIATE_TEST_SUITE_P(All, ParseRequest, ::testing::ValuesIn(parse_cases),
                         core::testing::case_name);

TEST(ParseRequest, ReadsOnlyTheFirst8192Bytes) {
    // This head is 20 bytes long with its blank line, so the whole input has 8212 bytes and the
    // last 20 must be left out. With no Content-Length to cut it, the body is what remains within
    // the limit: 8192 - 20 = 8172 bytes.
    std::string bytes = "POST /p HTTP/1.1\r\n\r\n";
    bytes += std::string(max_request_bytes, 'x');
    const auto request = parse_request(bytes);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->body.size(), max_request_bytes - 20);
}

struct QueryCase {
    const char* name;
    const char* query;
    const char* wanted;
    // Tells a missing parameter (nullopt) from one that is there with an empty value, as in "a=".
    std::optional<std::string> value;
};

class QueryParam : public ::testing::TestWithParam<QueryCase> {};

TEST_P(QueryParam, DecodesTheFirstPieceOfThatName) {
    EXPECT_EQ(query_param(GetParam().query, GetParam().wanted), GetParam().value);
}

// A broken escape takes the two characters after the percent sign with it: "x%zzy" gives "xy".
// They are counted as characters, not bytes, so a percent sign before a two-byte letter and a "z"
// swallows both and leaves nothing. A single hex digit at the very end still makes a byte, "%7"
// giving 07. Escaped bytes are joined before they are read as UTF-8, so C3 and A9 make one letter
// while a lone FF is replaced. Names are compared undecoded: "a%62" does not match "ab".
const QueryCase query_cases[] = {
    {"first_of_two_wins_plus_is_blank", "a=x+y&a=z", "a", "x y"},
    {"escaped_plus_stays_plus", "a=1%2B1", "a", "1+1"},
    {"name_without_equals_gives_nothing", "a&b=1", "a", std::nullopt},
    {"name_with_empty_value", "a=", "a", ""},
    {"case_differs", "A=1", "a", std::nullopt},
    {"missing", "b=1", "a", std::nullopt},
    {"empty_query", "", "a", std::nullopt},
    {"empty_pieces_skipped", "&&a=1&", "a", "1"},
    {"value_split_at_first_equals", "a=b=c", "a", "b=c"},
    {"name_not_decoded", "a%62=1&ab=2", "ab", "2"},
    {"percent_non_hex_dropped_with_them", "a=x%zzy", "a", "xy"},
    {"percent_one_hex_then_non_hex_dropped", "a=x%4gy", "a", "xy"},
    {"percent_at_end_dropped", "a=x%", "a", "x"},
    {"percent_one_hex_digit_at_end", "a=x%41", "a", "xA"},
    {"single_hex_digit_at_end_is_a_byte", "a=%7", "a", "\x07"},
    {"two_escapes_make_one_letter", "a=%C3%A9", "a", "\xC3\xA9"},
    {"lone_escape_byte_is_replaced", "a=%FF", "a", "\xEF\xBF\xBD"},
    {"percent_before_multibyte_letter", "a=%\xC3\xA9z", "a", ""},
};

INSTANTIATE_TEST_SUITE_P(All, QueryParam, ::testing::ValuesIn(query_cases),
                         core::testing::case_name);

// The expected value is plain text, not an optional: a parameter found in neither place reads as
// empty.
struct RequestParamCase {
    const char* name;
    std::string body;
    const char* query;
    const char* value;
};

class RequestParam : public ::testing::TestWithParam<RequestParamCase> {};

// Runs the ordinary and the secret reader on the same input, so that the two cannot drift apart in
// which value they choose.
TEST_P(RequestParam, PrefersAStringMemberOfTheBody) {
    EXPECT_EQ(request_param(GetParam().body, GetParam().query, "k"), GetParam().value);
    EXPECT_EQ(secret_request_param(GetParam().body, GetParam().query, "k").view(), GetParam().value);
}

// Nested past the scanner's limit: the full parser still reads the member.
std::string deep_body() {
    // The arrays are balanced, so the body is valid JSON, and "k" stands after them: a reader has
    // to get through all 200 levels to reach it.
    std::string inner(200, '[');
    inner += std::string(200, ']');
    return R"({"d":)" + inner + R"(,"k":"fundo"})";
}

// With a repeated member the last one decides, its type included: "primeiro" followed by the
// number 1 falls back to the query, not to the earlier string. The body has to be one whole JSON
// object, so text after it or a cut string also hands over to the query, though a leading byte
// order mark is accepted. A "k" inside a nested object does not count.
const RequestParamCase request_param_cases[] = {
    {"string_member_wins_over_query", R"({"k":"corpo"})", "k=query", "corpo"},
    {"number_member_gives_way_to_query", R"({"k":5})", "k=query", "query"},
    {"null_member_gives_way_to_query", R"({"k":null})", "k=query", "query"},
    {"missing_member_gives_way", R"({"j":"x"})", "k=query", "query"},
    {"array_body_gives_way", R"(["k"])", "k=query", "query"},
    {"body_cut_short_gives_way", R"({"k":"cor)", "k=query", "query"},
    {"neither_gives_empty", "", "", ""},
    {"escapes_in_body_decoded", R"({"k":"a\"b\u00e9"})", "", "a\"b\xC3\xA9"},
    {"last_of_two_members_wins", R"({"k":"primeiro","k":"segundo"})", "k=query", "segundo"},
    {"last_member_not_a_string_gives_way", R"({"k":"primeiro","k":1})", "k=query", "query"},
    {"nested_member_is_not_the_member", R"({"o":{"k":"dentro"}})", "k=query", "query"},
    {"trailing_text_gives_way", R"({"k":"corpo"} x)", "k=query", "query"},
    {"byte_order_mark_before_the_body", "\xEF\xBB\xBF{\"k\":\"corpo\"}", "k=query", "corpo"},
    {"nesting_past_the_scanner_limit", deep_body(), "k=query", "fundo"},
};

INSTANTIATE_TEST_SUITE_P(All, RequestParam, ::testing::ValuesIn(request_param_cases),
                         core::testing::case_name);

using Origin = RequestOrigin::Kind;

// `head` is the text before the blank line, the form in which HttpRequest keeps it. `echoed` is
// the expected origin value; it stays empty unless the origin is an allowed extension.
struct HeadCase {
    const char* name;
    const char* head;
    Origin origin;
    bool host_loopback;
    const char* echoed = "";
};

class RequestLocality : public ::testing::TestWithParam<HeadCase> {};

// Two entries share the id "abc" under different schemes, and "a" is listed for one scheme alone,
// so the cases can show that scheme and id must match together.
const std::vector<std::string> allowed_origins = {"chrome-extension://abc", "moz-extension://abc", "safari-web-extension://a"};

// Origin and Host are judged separately from the same head: a web page's origin can come with a
// loopback Host, and a foreign Host with no Origin at all.
TEST_P(RequestLocality, ReadsOriginAndHost) {
    const auto origin = request_origin(GetParam().head, allowed_origins);
    EXPECT_EQ(origin.kind, GetParam().origin);
    EXPECT_EQ(origin.value, GetParam().echoed);
    EXPECT_EQ(host_is_loopback(GetParam().head, 48520), GetParam().host_loopback);
}

// Host must name a loopback address together with port 48520, and two Host lines fail even if the
// first is right. A missing Origin is `none`, but an empty one, "null" or a repeated one is
// `other`. An extension has to match a whole entry of the list: "abd", "abcd" and "abc/x" all fail
// against "abc". Case is ignored in that match, yet the value comes back in the sender's own
// spelling. The extension cases without a Host line expect false for the loopback check for that
// reason alone.
const HeadCase head_cases[] = {
    {"no_origin_on_ip", "GET / HTTP/1.1\r\nHost: 127.0.0.1:48520", Origin::none, true},
    {"localhost", "GET / HTTP/1.1\r\nHost: localhost:48520", Origin::none, true},
    {"localhost_upper_case", "GET / HTTP/1.1\r\nHOST: LocalHost:48520", Origin::none, true},
    {"ipv6_loopback", "GET / HTTP/1.1\r\nHost: [::1]:48520", Origin::none, true},
    {"host_trimmed", "GET / HTTP/1.1\r\nHost:   127.0.0.1:48520  ", Origin::none, true},
    {"host_without_port", "GET / HTTP/1.1\r\nHost: 127.0.0.1", Origin::none, false},
    {"host_other_port", "GET / HTTP/1.1\r\nHost: 127.0.0.1:8080", Origin::none, false},
    {"rebinding_name", "GET / HTTP/1.1\r\nHost: evil.example:48520", Origin::none, false},
    {"lan_address", "GET / HTTP/1.1\r\nHost: 192.168.0.10:48520", Origin::none, false},
    {"no_host", "GET / HTTP/1.1\r\nAccept: */*", Origin::none, false},
    {"two_hosts", "GET / HTTP/1.1\r\nHost: 127.0.0.1:48520\r\nHost: evil.example:48520", Origin::none, false},
    {"request_line_is_not_a_header", "Host: 127.0.0.1:48520", Origin::none, false},
    {"chrome_extension", "GET / HTTP/1.1\r\nOrigin: chrome-extension://abc\r\nHost: 127.0.0.1:48520", Origin::extension, true,
     "chrome-extension://abc"},
    {"firefox_extension", "GET / HTTP/1.1\r\norigin: moz-extension://abc\r\nHost: 127.0.0.1:48520", Origin::extension, true,
     "moz-extension://abc"},
    {"safari_extension", "GET / HTTP/1.1\r\nOrigin: safari-web-extension://a\r\nHost: 127.0.0.1:48520", Origin::extension,
     true, "safari-web-extension://a"},
    {"origin_trimmed", "GET / HTTP/1.1\r\nOrigin:  \t chrome-extension://abc \r\nHost: 127.0.0.1:48520", Origin::extension,
     true, "chrome-extension://abc"},
    {"web_page_https", "GET / HTTP/1.1\r\nOrigin: https://evil.example\r\nHost: 127.0.0.1:48520", Origin::other, true},
    {"web_page_http_upper_name", "GET / HTTP/1.1\r\nORIGIN: http://evil.example\r\nHost: 127.0.0.1:48520", Origin::other, true},
    {"web_page_with_leading_blank", "GET / HTTP/1.1\r\nOrigin:   https://evil.example\r\nHost: 127.0.0.1:48520", Origin::other, true},
    {"null_origin", "GET / HTTP/1.1\r\nOrigin: null\r\nHost: 127.0.0.1:48520", Origin::other, true},
    {"file_origin", "GET / HTTP/1.1\r\nOrigin: file://\r\nHost: 127.0.0.1:48520", Origin::other, true},
    {"empty_origin", "GET / HTTP/1.1\r\nOrigin:\r\nHost: 127.0.0.1:48520", Origin::other, true},
    {"extension_then_web_page", "GET / HTTP/1.1\r\nOrigin: chrome-extension://a\r\nOrigin: https://b\r\nHost: 127.0.0.1:48520", Origin::other, true},
    {"bare_lf_lines", "GET / HTTP/1.1\nOrigin: https://evil.example\nHost: 127.0.0.1:48520", Origin::other, true},
    {"two_extension_origins", "GET / HTTP/1.1\r\nOrigin: chrome-extension://a\r\nOrigin: chrome-extension://a", Origin::other, false},
    {"extension_scheme_without_id", "GET / HTTP/1.1\r\nOrigin: chrome-extension://", Origin::other, false},
    {"extension_with_a_blank_inside", "GET / HTTP/1.1\r\nOrigin: chrome-extension://a b", Origin::other, false},
    {"extension_with_non_ascii", "GET / HTTP/1.1\r\nOrigin: chrome-extension://\xC3\xA9", Origin::other, false},
    {"extension_not_allowed", "GET / HTTP/1.1\r\nOrigin: chrome-extension://abd\r\nHost: 127.0.0.1:48520", Origin::other, true},
    {"extension_allowed_elsewhere", "GET / HTTP/1.1\r\nOrigin: moz-extension://a\r\nHost: 127.0.0.1:48520", Origin::other, true},
    {"allowed_id_longer", "GET / HTTP/1.1\r\nOrigin: chrome-extension://abcd\r\nHost: 127.0.0.1:48520", Origin::other, true},
    {"allowed_with_a_path", "GET / HTTP/1.1\r\nOrigin: chrome-extension://abc/x\r\nHost: 127.0.0.1:48520", Origin::other, true},
    {"allowed_in_upper_case", "GET / HTTP/1.1\r\nOrigin: Chrome-Extension://ABC\r\nHost: 127.0.0.1:48520", Origin::extension,
     true, "Chrome-Extension://ABC"},
};

INSTANTIATE_TEST_SUITE_P(All, RequestLocality, ::testing::ValuesIn(head_cases),
                         core::testing::case_name);

// An empty list turns an extension into `other`, while a request without an Origin stays `none`:
// the list matters just when an Origin was sent.
TEST(RequestLocality, NoExtensionIsAllowedByAnEmptyList) {
    EXPECT_EQ(request_origin("GET / HTTP/1.1\r\nOrigin: chrome-extension://abc", {}).kind, Origin::other);
    EXPECT_EQ(request_origin("GET / HTTP/1.1\r\nHost: 127.0.0.1:48520", {}).kind, Origin::none);
}

TEST(RequestLocality, ReadsTheAllowedOriginsSetting) {
    using Origins = std::vector<std::string>;
    // An empty setting has to give an empty list, not a list holding one empty origin.
    EXPECT_EQ(parse_extension_origins(""), Origins{});
    EXPECT_EQ(parse_extension_origins("chrome-extension://abc"), Origins{"chrome-extension://abc"});
    // Blanks around the entries are trimmed and the empty piece after the last comma is dropped.
    // The parentheses around the expected list keep the macro from taking its inner comma as a
    // further argument.
    EXPECT_EQ(parse_extension_origins(" chrome-extension://abc , moz-extension://0a-1b,"),
              (Origins{"chrome-extension://abc", "moz-extension://0a-1b"}));
}

struct SiteCase {
    const char* name;
    const char* head;
    bool browser;
};

class FetchSite : public ::testing::TestWithParam<SiteCase> {};

// The header's presence decides, not its value. Browsers set Sec-Fetch-Site themselves and do not
// let a page's script change it.
TEST_P(FetchSite, TellsABrowsersRequestWhateverItSays) {
    EXPECT_EQ(sent_by_a_browser(GetParam().head), GetParam().browser);
}

// Even "none", an empty value and an unknown word count as a browser's. The other Sec-Fetch
// headers do not count on their own, nor does the header's name inside the request line.
const SiteCase site_cases[] = {
    {"none_given", "GET / HTTP/1.1\r\nHost: 127.0.0.1:48520", false},
    {"cross_site", "GET / HTTP/1.1\r\nSec-Fetch-Site: cross-site", true},
    {"same_site", "GET / HTTP/1.1\r\nSec-Fetch-Site: same-site", true},
    {"same_origin", "GET / HTTP/1.1\r\nSec-Fetch-Site: same-origin", true},
    {"user_typed_it", "GET / HTTP/1.1\r\nSec-Fetch-Site: none", true},
    {"empty_value", "GET / HTTP/1.1\r\nSec-Fetch-Site:", true},
    {"odd_value", "GET / HTTP/1.1\r\nSec-Fetch-Site: x", true},
    {"any_case_and_blanks", "GET / HTTP/1.1\r\nsec-fetch-SITE:  Cross-Site ", true},
    {"two_lines", "GET / HTTP/1.1\r\nSec-Fetch-Site: none\r\nSec-Fetch-Site: same-site", true},
    {"other_fetch_metadata_only", "GET / HTTP/1.1\r\nSec-Fetch-Mode: cors\r\nSec-Fetch-Dest: empty", false},
    {"request_line_is_not_a_header", "GET /Sec-Fetch-Site:cross-site HTTP/1.1", false},
};

INSTANTIATE_TEST_SUITE_P(All, FetchSite, ::testing::ValuesIn(site_cases), core::testing::case_name);

}  // namespace
}  // namespace tarvek::app
