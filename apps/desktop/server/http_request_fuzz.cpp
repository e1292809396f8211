// libFuzzer entry: any bytes through the request reader, its parameter readers and the locality tests.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "apps/desktop/server/http_request.h"
#include "apps/desktop/server/request_locality.h"
#include "apps/desktop/server/request_params.h"

// The results are thrown away: a run fails by crashing, hanging or tripping a sanitizer, not by a
// wrong value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvek::app;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)judge_request(bytes, false);
    (void)judge_request(bytes, true);
    // Parsed whatever judge_request said, so the parser also meets heads that would be refused.
    const auto request = parse_request(bytes);
    if (!request) return 0;
    // Static, so the list is parsed once and then shared by all later inputs of the process.
    static const auto allowed = parse_extension_origins("chrome-extension://abc,moz-extension://0a-1b");
    (void)request_origin(request->head, allowed);
    (void)sent_by_a_browser(request->head);
    (void)host_is_loopback(request->head, 48520);
    for (const std::string_view name : {"url", "session_id", "session", "mode", "device_secret"}) {
        (void)query_param(request->query, name);
        (void)request_param(request->body, request->query, name);
    }
    return 0;
}
