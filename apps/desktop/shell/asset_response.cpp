#include "apps/desktop/shell/asset_response.h"

#include "apps/desktop/shell/app_config.h"
#include "apps/desktop/shell/mime_type.h"

namespace tarvek::app {
namespace {

constexpr std::string_view not_found_body = "Not Found";

// The path of `uri` when it lies in the app's origin, without query and fragment.
std::string_view path_in_origin(std::string_view uri) {
    if (!uri.starts_with(app_origin)) return {};
    auto path = uri.substr(app_origin.size());
    if (!path.starts_with('/')) return {};
    const auto end = path.find_first_of("?#");
    return path.substr(0, end);
}

AssetResponse not_found() {
    AssetResponse response{404, "Not Found", "text/plain; charset=utf-8", {}, not_found_body};
    response.headers.emplace_back("Content-Type", std::string(response.content_type));
    return response;
}

}  // namespace

AssetResponse respond_to_asset_request(const AppContext& context, std::string_view uri) {
    auto path = path_in_origin(uri);
    if (path.empty()) return not_found();
    if (path == "/") path = "/index.html";
    const EmbeddedAsset* asset = find_asset(context.assets, path);
    if (asset == nullptr) return not_found();

    AssetResponse response{200, "OK", mime_type_for(asset->path), {}, asset->bytes};
    // WebKit drops the response's content type once headers are set, so it travels as a header too.
    response.headers.emplace_back("Content-Type", std::string(response.content_type));
    if (response.content_type.starts_with("text/html")) {
        response.headers.emplace_back("Content-Security-Policy", context.served_policy);
    }
    return response;
}

}  // namespace tarvek::app
