/*
 * Checks open_external_url against a launcher that records addresses instead of starting a
 * browser. The table runs each address through the real check and looks at both the result and the
 * record, so a refused address must also leave the launcher uncalled. A separate test makes the
 * launcher itself fail and follows its error text to the caller.
 */
#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/url_launcher.h"

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/testing/case_name.h"

namespace tarvek::backend {
namespace {

class FakeLauncher final : public UrlLauncher {
public:
    AppResult<void> launch(const std::string& url) override {
        // Recorded before the failure is looked at, so a launch that fails still counts as a call.
        launched.push_back(url);
        if (failure.empty()) return {};
        return core::make_unexpected(failure);
    }
    std::vector<std::string> launched;
    // Empty means launch succeeds; any other text is returned as its error.
    std::string failure;
};

struct Case {
    const char* name;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name, not its raw
    // bytes.
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
    // A view carries its own length, so an address can hold a NUL: the "nul" case is 14 bytes of
    // address, the NUL and an 'x', 16 in all.
    std::string_view url;
    bool accepted;
};

class OpenExternalUrl : public ::testing::TestWithParam<Case> {};

TEST_P(OpenExternalUrl, LaunchesOnlyWebAddressesUnchanged) {
    FakeLauncher launcher;
    const std::string url(GetParam().url);
    const auto result = open_external_url(url, launcher);
    if (GetParam().accepted) {
        EXPECT_TRUE(result.has_value());
        // One call with the same bytes: a second launch or a normalised scheme, such as "HTTPS"
        // turned to "https", would fail here.
        EXPECT_EQ(launcher.launched, std::vector<std::string>{url});
    } else {
        // An assertion that stops the test, because error() may be read only when there is no
        // value.
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), "Falha ao abrir navegador: o endereço não é um endereço web http ou https");
        EXPECT_TRUE(launcher.launched.empty());
    }
}

// Among the refused, "scheme_only", "empty_host_with_path" and "port_without_host" pass the scheme
// check and fail on the host. The bytes c2 85 in "c1_control" are U+0085, which is also
// White_Space.
const Case cases[] = {
    {"https", "https://example.com/login?next=1#top", true},
    {"http_with_port", "http://192.168.0.5:48520/mobile", true},
    {"scheme_in_upper_case", "HTTPS://Example.com", true},
    {"mixed_case_scheme", "hTtP://example.com", true},
    {"user_info", "https://user:pw@example.com/", true},
    {"non_ascii_path", "https://example.com/caf\xc3\xa9", true},
    {"file_path", "/home/user/file.txt", false},
    {"file_scheme", "file:///etc/passwd", false},
    {"mail_address", "mailto:someone@example.com", false},
    {"bare_host", "example.com", false},
    {"javascript", "javascript:alert(1)", false},
    {"other_scheme", "ftp://example.com", false},
    {"scheme_only", "https://", false},
    {"empty_host_with_path", "https:///path", false},
    {"port_without_host", "https://:80/", false},
    {"empty", "", false},
    {"leading_blank", " https://example.com", false},
    {"inner_blank", "https://exa mple.com", false},
    {"trailing_newline", "https://example.com\n", false},
    {"tab", "https://example.com/\tx", false},
    {"nul", std::string_view("https://a.com/\0x", 16), false},
    {"del", "https://a.com/\x7f", false},
    {"no_break_space", "https://a.com/\xc2\xa0", false},
    {"line_separator", "https://a.com/\xe2\x80\xa8", false},
    {"c1_control", "https://a.com/\xc2\x85", false},
    {"invalid_utf8", "https://a.com/\xff", false},
    {"scheme_with_leading_text", "xhttps://example.com", false},
};

INSTANTIATE_TEST_SUITE_P(All, OpenExternalUrl, ::testing::ValuesIn(cases),
                         core::testing::case_name);

TEST(OpenExternalUrlFailure, ReportsTheLaunchersErrorAsTheCause) {
    FakeLauncher launcher;
    // The address used below is valid, so the cause can come only from the launcher.
    launcher.failure = "Nenhum aplicativo registrado";
    const auto result = open_external_url("https://example.com", launcher);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "Falha ao abrir navegador: Nenhum aplicativo registrado");
}

}  // namespace
}  // namespace tarvek::backend
