#pragma once
// The content security policy the page runs under.

#include <string>
#include <string_view>

#include "apps/desktop/shell/asset_table.h"

namespace tarvek::app {

// The page's policy: its own files, inline style attributes, images from itself and data addresses, and
// connections only to itself and the breached-password range service at `hibp_origin`.
std::string page_content_policy(std::string_view hibp_origin);

// The policy as sent with the HTML document: `policy` completed by a script-src directive that admits the
// page's own script files, each also by its digest. The bridge is a user script, which the policy does not
// govern, so it needs no nonce.
std::string served_content_policy(std::string_view policy, AssetTable assets);

}  // namespace tarvek::app
