/*
 * Decides where a navigation goes from the address text and whether it asks for a new window.
 */
#include "apps/desktop/shell/navigation_policy.h"

#include "apps/desktop/shell/app_config.h"
#include "core/text/unicode.h"

namespace tarvek::app {
namespace {

bool in_app_origin(std::string_view uri) {
    // The slash matters: "tarvek://app.example/" is another host.
    return uri.starts_with(app_origin) && uri.substr(app_origin.size()).starts_with('/');
}

bool is_web_address(std::string_view uri) {
    const auto colon = uri.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string scheme = core::ascii_lower(uri.substr(0, colon));
    return (scheme == "http" || scheme == "https") && uri.substr(colon).starts_with("://");
}

}  // namespace

// A window request is never allowed in the app, even for the app's own address.
NavigationVerdict judge_navigation(std::string_view uri, bool opens_window) {
    if (opens_window) return is_web_address(uri) ? NavigationVerdict::open_outside : NavigationVerdict::refuse;
    return in_app_origin(uri) ? NavigationVerdict::allow : NavigationVerdict::refuse;
}

}  // namespace tarvek::app
