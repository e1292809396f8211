#include "apps/desktop/server/http_request.h"

#include <gtest/gtest.h>

#include <string>

#include "apps/desktop/server/request_locality.h"
#include "apps/desktop/server/request_params.h"

namespace tarvek::app {
namespace {

struct CompleteCase {
    const char* name;
    std::string bytes;
    bool complete;
};

class RequestComplete : public ::testing::TestWithParam<CompleteCase> {};

TEST_P(RequestComplete, StopsReadingAtTheHeadAndItsDeclaredBody) {
    EXPECT_EQ(request_complete(GetParam().bytes), GetParam().complete);
}

const CompleteCase complete_cases[] = {
    {"nothing_yet", "", false},
    {"request_line_only", "GET / HTTP/1.1\r\n", false},
    {"head_cut_inside_header", "GET / HTTP/1.1\r\nHost: 127.0.0.1", false},
    {"head_ended_crlf", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", true},
    {"head_ended_bare_lf", "GET / HTTP/1.1\nHost: x\n\n", true},
    {"body_shorter_than_declared", "POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\n12345", false},
    {"body_as_declared", "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\n12345", true},
    {"length_name_any_case", "POST / HTTP/1.1\r\ncontent-LENGTH:  3 \r\n\r\nabc", true},
    {"length_counts_bytes", "POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\n\xC3\xA9", true},
    {"length_not_a_number_awaits_nothing", "POST / HTTP/1.1\r\nContent-Length: x\r\n\r\n", true},
    {"negative_length_awaits_nothing", "POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n", true},
    {"huge_length_waits_for_the_cap", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\nab", false},
    {"cap_reached_without_head_end", std::string(max_request_bytes, 'a'), true},
};

INSTANTIATE_TEST_SUITE_P(All, RequestComplete, ::testing::ValuesIn(complete_cases),
                         [](const auto& info) { return std::string(info.param.name); });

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
    ASSERT_EQ(request.has_value(), c.parsed);
    if (!request) return;
    EXPECT_EQ(request->method, c.method);
    EXPECT_EQ(request->path, c.path);
    EXPECT_EQ(request->query, c.query);
    EXPECT_EQ(request->body, c.body);
}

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
    {"crlf_separator_wins_over_earlier_lf", "POST /p\n\nfirst\r\n\r\nsecond", true, "POST", "/p", "", "second"},
    {"target_not_decoded", "GET /a%20b?x=%41 HTTP/1.1\r\n\r\n", true, "GET", "/a%20b", "x=%41", ""},
    {"invalid_utf8_replaced", "GET /\xFF HTTP/1.1\r\n\r\n", true, "GET", "/\xEF\xBF\xBD", "", ""},
    {"unicode_blank_splits", "GET\xE2\x80\x83/x HTTP/1.1\r\n\r\n", true, "GET", "/x", "", ""},
};

INSTANTIATE_TEST_SUITE_P(All, ParseRequest, ::testing::ValuesIn(parse_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParseRequest, ReadsOnlyTheFirst8192Bytes) {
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
    std::optional<std::string> value;
};

class QueryParam : public ::testing::TestWithParam<QueryCase> {};

TEST_P(QueryParam, DecodesTheFirstPieceOfThatName) {
    EXPECT_EQ(query_param(GetParam().query, GetParam().wanted), GetParam().value);
}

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
                         [](const auto& info) { return std::string(info.param.name); });

struct RequestParamCase {
    const char* name;
    const char* body;
    const char* query;
    const char* value;
};

class RequestParam : public ::testing::TestWithParam<RequestParamCase> {};

TEST_P(RequestParam, PrefersAStringMemberOfTheBody) {
    EXPECT_EQ(request_param(GetParam().body, GetParam().query, "k"), GetParam().value);
}

const RequestParamCase request_param_cases[] = {
    {"string_member_wins_over_query", R"({"k":"corpo"})", "k=query", "corpo"},
    {"number_member_gives_way_to_query", R"({"k":5})", "k=query", "query"},
    {"null_member_gives_way_to_query", R"({"k":null})", "k=query", "query"},
    {"missing_member_gives_way", R"({"j":"x"})", "k=query", "query"},
    {"array_body_gives_way", R"(["k"])", "k=query", "query"},
    {"body_cut_short_gives_way", R"({"k":"cor)", "k=query", "query"},
    {"neither_gives_empty", "", "", ""},
    {"escapes_in_body_decoded", R"({"k":"a\"b\u00e9"})", "", "a\"b\xC3\xA9"},
};

INSTANTIATE_TEST_SUITE_P(All, RequestParam, ::testing::ValuesIn(request_param_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct HeadCase {
    const char* name;
    const char* head;
    bool origin_local;
    bool host_loopback;
};

class RequestLocality : public ::testing::TestWithParam<HeadCase> {};

TEST_P(RequestLocality, ReadsOriginAndHost) {
    EXPECT_EQ(origin_is_local(GetParam().head), GetParam().origin_local);
    EXPECT_EQ(host_is_loopback(GetParam().head, 48520), GetParam().host_loopback);
}

const HeadCase head_cases[] = {
    {"extension_on_ip", "GET / HTTP/1.1\r\nHost: 127.0.0.1:48520", true, true},
    {"localhost", "GET / HTTP/1.1\r\nHost: localhost:48520", true, true},
    {"localhost_upper_case", "GET / HTTP/1.1\r\nHOST: LocalHost:48520", true, true},
    {"ipv6_loopback", "GET / HTTP/1.1\r\nHost: [::1]:48520", true, true},
    {"host_trimmed", "GET / HTTP/1.1\r\nHost:   127.0.0.1:48520  ", true, true},
    {"host_without_port", "GET / HTTP/1.1\r\nHost: 127.0.0.1", true, false},
    {"host_other_port", "GET / HTTP/1.1\r\nHost: 127.0.0.1:8080", true, false},
    {"rebinding_name", "GET / HTTP/1.1\r\nHost: evil.example:48520", true, false},
    {"lan_address", "GET / HTTP/1.1\r\nHost: 192.168.0.10:48520", true, false},
    {"no_host", "GET / HTTP/1.1\r\nAccept: */*", true, false},
    {"two_hosts", "GET / HTTP/1.1\r\nHost: 127.0.0.1:48520\r\nHost: evil.example:48520", true, false},
    {"request_line_is_not_a_header", "Host: 127.0.0.1:48520", true, false},
    {"chrome_extension", "GET / HTTP/1.1\r\nOrigin: chrome-extension://abc\r\nHost: 127.0.0.1:48520", true, true},
    {"firefox_extension", "GET / HTTP/1.1\r\norigin: moz-extension://abc\r\nHost: 127.0.0.1:48520", true, true},
    {"safari_extension", "GET / HTTP/1.1\r\nOrigin: safari-web-extension://a\r\nHost: 127.0.0.1:48520", true, true},
    {"origin_trimmed", "GET / HTTP/1.1\r\nOrigin:  \t chrome-extension://abc \r\nHost: 127.0.0.1:48520", true, true},
    {"web_page_https", "GET / HTTP/1.1\r\nOrigin: https://evil.example\r\nHost: 127.0.0.1:48520", false, true},
    {"web_page_http_upper_name", "GET / HTTP/1.1\r\nORIGIN: http://evil.example\r\nHost: 127.0.0.1:48520", false, true},
    {"web_page_with_leading_blank", "GET / HTTP/1.1\r\nOrigin:   https://evil.example\r\nHost: 127.0.0.1:48520", false, true},
    {"null_origin", "GET / HTTP/1.1\r\nOrigin: null\r\nHost: 127.0.0.1:48520", false, true},
    {"file_origin", "GET / HTTP/1.1\r\nOrigin: file://\r\nHost: 127.0.0.1:48520", false, true},
    {"empty_origin", "GET / HTTP/1.1\r\nOrigin:\r\nHost: 127.0.0.1:48520", false, true},
    {"extension_then_web_page", "GET / HTTP/1.1\r\nOrigin: chrome-extension://a\r\nOrigin: https://b\r\nHost: 127.0.0.1:48520", false, true},
    {"bare_lf_lines", "GET / HTTP/1.1\nOrigin: https://evil.example\nHost: 127.0.0.1:48520", false, true},
};

INSTANTIATE_TEST_SUITE_P(All, RequestLocality, ::testing::ValuesIn(head_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvek::app
