#pragma once
// The phone page's template, built into the program from phone_page.html.

#include <string_view>

namespace tarvek::embedded {
extern const std::string_view phone_page;
}  // namespace tarvek::embedded
