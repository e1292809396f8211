#include "apps/desktop/shell/content_policy.h"

namespace tarvek::app {

std::string page_content_policy(std::string_view hibp_origin) {
    // The typeface is bundled, so no font origin; images only from the page itself or data: addresses,
    // and no plugins, base rewriting or form posts.
    std::string policy = "default-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self'; "
                         "img-src 'self' data:; connect-src 'self'";
    if (!hibp_origin.empty()) {
        policy += ' ';
        policy += hibp_origin;
    }
    policy += "; object-src 'none'; base-uri 'none'; form-action 'none'";
    return policy;
}

std::string served_content_policy(std::string_view policy, AssetTable assets) {
    std::string served(policy);
    served += "; script-src 'self'";
    for (const auto& asset : assets) {
        if (asset.script_digest.empty()) continue;
        served += ' ';
        served += asset.script_digest;
    }
    return served;
}

}  // namespace tarvek::app
