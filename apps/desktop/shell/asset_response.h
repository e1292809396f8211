#pragma once
// What the app scheme answers for one request, decided without the web view.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/desktop/shell/app_context.h"

namespace tarvek::app {

struct AssetResponse {
    int status = 200;
    std::string_view reason;
    std::string_view content_type;
    std::vector<std::pair<std::string, std::string>> headers;  // Content-Type included
    std::string_view body;  // points into the asset table or a static text
};

// The answer for `uri`, a full address of the app scheme ("tarvek://app/index.html"). The root
// stands for the page's document; an address outside the app's origin or a path not in the table gets 404.
AssetResponse respond_to_asset_request(const AppContext& context, std::string_view uri);

}  // namespace tarvek::app
