/*
 * Pins down what the app scheme answers for an address, without a web view. The tests build an app
 * context from a small fixed table of files and compare what respond_to_asset_request returns for
 * it; the last one stops earlier, at a build that must fail. The parameterised cases cover status,
 * type and body for found and refused addresses, and a separate test looks at the policy header.
 */
#include "apps/desktop/shell/asset_response.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "apps/desktop/shell/app_context.h"
#include "core/testing/case_name.h"

namespace tarvek::app {
namespace {

// Has static lifetime, so response bodies, which point into the asset table, stay valid for a
// whole test. The two digests differ, so the policy test can tell that both scripts were picked
// up.
constexpr std::array<EmbeddedAsset, 4> page{{
    {"/index.html", "<!doctype html>", ""},
    {"/assets/index-abc.js", "console.log(1)", "'sha256-AAA='"},
    {"/assets/core-def.js", "export {}", "'sha256-BBB='"},
    {"/tarvek-logo.svg", "<svg/>", ""},
}};

// An absent header and an empty one both come back as empty text, so a test expects "" for a
// header that must not be there.
std::string header(const AssetResponse& response, std::string_view name) {
    auto found = std::find_if(response.headers.begin(), response.headers.end(),
                              [&](const auto& entry) { return entry.first == name; });
    return found == response.headers.end() ? std::string() : found->second;
}

struct Case {
    std::string_view name;
    std::string_view uri;
    int status;
    std::string_view content_type;
    std::string_view body;
};

class AssetRequests : public ::testing::TestWithParam<Case> {};

TEST_P(AssetRequests, AnswerWithStatusTypeAndBytes) {
    const auto context = build_app_context(page);
    // Stops the test on a failed build, since the lines below dereference the context.
    ASSERT_TRUE(context.has_value());
    const auto& row = GetParam();
    const auto response = respond_to_asset_request(*context, row.uri);
    EXPECT_EQ(response.status, row.status);
    EXPECT_EQ(response.content_type, row.content_type);
    // WebKit ignores the content type once headers are set, so it must be a header as well.
    EXPECT_EQ(header(response, "Content-Type"), row.content_type);
    EXPECT_EQ(response.body, row.body);
}

const Case cases[] = {
    {"Document", "tarvek://app/index.html", 200, "text/html; charset=utf-8", "<!doctype html>"},
    {"RootIsTheDocument", "tarvek://app/", 200, "text/html; charset=utf-8", "<!doctype html>"},
    {"QueryIgnored", "tarvek://app/index.html?x=1#top", 200, "text/html; charset=utf-8", "<!doctype html>"},
    {"Script", "tarvek://app/assets/index-abc.js", 200, "text/javascript; charset=utf-8", "console.log(1)"},
    {"Svg", "tarvek://app/tarvek-logo.svg", 200, "image/svg+xml", "<svg/>"},
    {"UnknownPath", "tarvek://app/assets/missing.js", 404, "text/plain; charset=utf-8", "Not Found"},
    {"PathCaseMatters", "tarvek://app/INDEX.html", 404, "text/plain; charset=utf-8", "Not Found"},
    {"OtherHost", "tarvek://apps/index.html", 404, "text/plain; charset=utf-8", "Not Found"},
    {"HostPrefix", "tarvek://app.example/index.html", 404, "text/plain; charset=utf-8", "Not Found"},
    {"NoPath", "tarvek://app", 404, "text/plain; charset=utf-8", "Not Found"},
    {"EncodedPathNotDecoded", "tarvek://app/%69ndex.html", 404, "text/plain; charset=utf-8", "Not Found"},
    {"TraversalNotResolved", "tarvek://app/assets/../index.html", 404, "text/plain; charset=utf-8", "Not Found"},
};

INSTANTIATE_TEST_SUITE_P(All, AssetRequests, ::testing::ValuesIn(cases),
                         core::testing::case_name);

TEST(AssetPolicy, OnlyTheDocumentCarriesThePolicyNamingBothScripts) {
    const auto context = build_app_context(page);
    ASSERT_TRUE(context.has_value());
    const auto document = respond_to_asset_request(*context, "tarvek://app/index.html");
    const std::string policy = header(document, "Content-Security-Policy");
    EXPECT_NE(policy.find("default-src 'self'"), std::string::npos);
    // Either order of the digests will do; script-src must come last and name nothing more.
    EXPECT_TRUE(policy.ends_with("; script-src 'self' 'sha256-BBB=' 'sha256-AAA='") ||
                policy.ends_with("; script-src 'self' 'sha256-AAA=' 'sha256-BBB='"))
        << policy;
    EXPECT_EQ(header(respond_to_asset_request(*context, "tarvek://app/assets/index-abc.js"),
                     "Content-Security-Policy"),
              "");
}

TEST(AppContextBuild, FailsWithoutThePageDocument) {
    // The table is not empty: it lacks just the document, and the error has to name it.
    constexpr std::array<EmbeddedAsset, 1> no_document{{{"/assets/index-abc.js", "x", "'sha256-AAA='"}}};
    const auto context = build_app_context(no_document);
    ASSERT_FALSE(context.has_value());
    EXPECT_NE(context.error().find("index.html"), std::string::npos);
}

}  // namespace
}  // namespace tarvek::app
