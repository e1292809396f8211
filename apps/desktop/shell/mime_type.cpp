/*
 * Picks a content type by looking up the lower-cased extension of the path's last segment in a
 * fixed table.
 */
#include "apps/desktop/shell/mime_type.h"

#include <array>
#include <utility>

#include "core/text/unicode.h"

namespace tarvek::app {
namespace {

// Endings are written in lower case with their dot, the form the lookup compares against.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> types{{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".webp", "image/webp"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".ttf", "font/ttf"},
    {".txt", "text/plain; charset=utf-8"},
}};

}  // namespace

std::string_view mime_type_for(std::string_view path) {
    const auto slash = path.rfind('/');
    // Cutting at the last slash keeps a folder's dot out of the search: "/assets.v2/readme" leaves
    // "readme", which has no extension.
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        // "/LOGO.SVG" gives ".svg" here.
        const std::string extension = core::ascii_lower(name.substr(dot));
        for (const auto& [ending, type] : types) {
            if (extension == ending) return type;
        }
    }
    return "application/octet-stream";
}

}  // namespace tarvek::app
