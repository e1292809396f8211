/*
 * Compares both policy builders with complete strings, so a reordered directive or a stray space
 * fails just like a lost source.
 */
#include "apps/desktop/shell/content_policy.h"

#include <gtest/gtest.h>

#include <array>

namespace tarvek::app {
namespace {

TEST(ContentPolicy, PageRulesWithTheRangeServiceOnly) {
    EXPECT_EQ(page_content_policy("https://api.pwnedpasswords.com"),
              "default-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self'; img-src 'self' data:; "
              "connect-src 'self' https://api.pwnedpasswords.com; object-src 'none'; base-uri 'none'; "
              "form-action 'none'");
}

TEST(ContentPolicy, ServedPolicyAddsScriptSourcesInTableOrder) {
    // The middle asset has no digest and must add nothing, not even a space: the two digests
    // around it end up separated by a single one.
    constexpr std::array<EmbeddedAsset, 3> assets{{
        {"/assets/core-1.js", "a", "'sha256-one='"},
        {"/index.html", "b", ""},
        {"/assets/index-2.js", "c", "'sha256-two='"},
    }};
    EXPECT_EQ(served_content_policy("default-src 'self'", assets),
              "default-src 'self'; script-src 'self' 'sha256-one=' 'sha256-two='");
}

}  // namespace
}  // namespace tarvek::app
