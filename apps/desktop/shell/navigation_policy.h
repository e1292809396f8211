#pragma once
// Where the page may go: only within the app's origin. Web links that try to open a window are handed to
// the user's browser instead; nothing opens a second view.

#include <string_view>

namespace tarvek::app {

enum class NavigationVerdict { allow, refuse, open_outside };

// The verdict for a navigation to `uri`; `opens_window` is true for links and scripts that ask for a new
// window.
NavigationVerdict judge_navigation(std::string_view uri, bool opens_window);

}  // namespace tarvek::app
