/*
 * Feeds addresses to the navigation verdict, first as moves within the view and then as requests
 * for a new window. The same kind of address can get different verdicts in the two groups, so each
 * row states the flag along with the address.
 */
#include "apps/desktop/shell/navigation_policy.h"

#include <gtest/gtest.h>

#include "core/testing/case_name.h"

namespace tarvek::app {
namespace {

struct Case {
    std::string_view name;
    std::string_view uri;
    bool opens_window;
    NavigationVerdict verdict;
};

class Navigation : public ::testing::TestWithParam<Case> {};

TEST_P(Navigation, StaysInTheAppOrGoesToTheBrowser) {
    EXPECT_EQ(judge_navigation(GetParam().uri, GetParam().opens_window), GetParam().verdict);
}

const Case cases[] = {
    {"AppPage", "tarvek://app/index.html", false, NavigationVerdict::allow},
    {"AppRoot", "tarvek://app/", false, NavigationVerdict::allow},
    {"AppWithoutSlash", "tarvek://app", false, NavigationVerdict::refuse},
    {"LookalikeHost", "tarvek://app.example/", false, NavigationVerdict::refuse},
    {"UserInfoTrick", "tarvek://app@evil.example/", false, NavigationVerdict::refuse},
    {"WebPage", "https://example.com/", false, NavigationVerdict::refuse},
    {"LocalFile", "file:///etc/passwd", false, NavigationVerdict::refuse},
    {"Blank", "about:blank", false, NavigationVerdict::refuse},
    {"DataDocument", "data:text/html,hi", false, NavigationVerdict::refuse},
    {"WindowToHttps", "https://example.com/x", true, NavigationVerdict::open_outside},
    {"WindowToHttpUpperCase", "HTTP://example.com/", true, NavigationVerdict::open_outside},
    {"WindowToApp", "tarvek://app/index.html", true, NavigationVerdict::refuse},
    {"WindowToFile", "file:///etc/passwd", true, NavigationVerdict::refuse},
    {"WindowToMail", "mailto:a@example.com", true, NavigationVerdict::refuse},
    {"WindowToScript", "javascript:alert(1)", true, NavigationVerdict::refuse},
    {"WindowHttpWithoutSlashes", "http:example.com", true, NavigationVerdict::refuse},
};

INSTANTIATE_TEST_SUITE_P(All, Navigation, ::testing::ValuesIn(cases),
                         core::testing::case_name);

}  // namespace
}  // namespace tarvek::app
