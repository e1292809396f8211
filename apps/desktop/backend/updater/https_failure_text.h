#pragma once
// The user's text for a failed HTTPS exchange: what libcurl's error code means, in Portuguese, in
// place of libcurl's own English description.

#include <string>

namespace tarvek::backend {

// curl_code: a CURLcode; http_status: the answer's status when there was one (0 otherwise).
std::string https_failure_text(int curl_code, long http_status);

}  // namespace tarvek::backend
