/*
 * Refuses assets that lack /index.html with an error text; otherwise pairs the table with the
 * content policy worked out from the page's policy and those assets.
 */
#include "apps/desktop/shell/app_context.h"

#include "apps/desktop/shell/app_config.h"
#include "apps/desktop/shell/content_policy.h"

namespace tarvek::app {

backend::AppResult<AppContext> build_app_context(AssetTable assets) {
    if (find_asset(assets, "/index.html") == nullptr) {
        return core::make_unexpected(std::string("a página embutida não tem index.html"));
    }
    return AppContext{assets, served_content_policy(page_content_policy(hibp_origin), assets)};
}

}  // namespace tarvek::app
