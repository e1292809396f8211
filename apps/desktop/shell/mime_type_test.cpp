/*
 * Runs one lookup per table row and compares the content type, covering ordinary bundled files as
 * well as paths where the extension is upper-case, missing or only seemingly there.
 */
#include "apps/desktop/shell/mime_type.h"

#include <gtest/gtest.h>

#include "core/testing/case_name.h"

namespace tarvek::app {
namespace {

struct Case {
    std::string_view name;
    std::string_view path;
    std::string_view type;
};

class MimeTypes : public ::testing::TestWithParam<Case> {};

TEST_P(MimeTypes, ByExtension) { EXPECT_EQ(mime_type_for(GetParam().path), GetParam().type); }

// The last two rows expect the fallback type: one has a dot only in its folder name, the other has
// none at all.
const Case cases[] = {
    {"Html", "/index.html", "text/html; charset=utf-8"},
    {"Script", "/assets/index-C0kQIOr8.js", "text/javascript; charset=utf-8"},
    {"Style", "/assets/index-TL515uf2.css", "text/css; charset=utf-8"},
    {"Svg", "/tarvek-logo.svg", "image/svg+xml"},
    {"Font", "/assets/plus-jakarta-sans-latin-400-normal-x.woff2", "font/woff2"},
    {"UpperCaseExtension", "/LOGO.SVG", "image/svg+xml"},
    {"DotInFolderOnly", "/assets.v2/readme", "application/octet-stream"},
    {"NoExtension", "/LICENSE", "application/octet-stream"},
};

INSTANTIATE_TEST_SUITE_P(All, MimeTypes, ::testing::ValuesIn(cases),
                         core::testing::case_name);

}  // namespace
}  // namespace tarvek::app
