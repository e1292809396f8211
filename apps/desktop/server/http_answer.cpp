#include "apps/desktop/server/http_answer.h"

namespace tarvek::app {
namespace {

std::string answer_head(std::uint16_t status, std::string_view content_type, bool allow_lines, std::size_t length) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " OK\r\n";
    head += "Content-Type: ";
    head += content_type;
    head += "\r\nAccess-Control-Allow-Origin: *\r\n";
    if (allow_lines) head += "Access-Control-Allow-Methods: GET, POST, OPTIONS\r\nAccess-Control-Allow-Headers: *\r\n";
    head += "Content-Length: " + std::to_string(length) + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
}

}  // namespace

std::string json_answer(std::uint16_t status, std::string_view body) {
    std::string answer = answer_head(status, "application/json; charset=utf-8", true, body.size());
    answer += body;
    return answer;
}

std::string html_answer(std::string_view page) {
    std::string answer = answer_head(200, "text/html; charset=utf-8", false, page.size());
    answer += page;
    return answer;
}

std::string_view preflight_answer() {
    return "HTTP/1.1 204 No Content\r\n"
           "Access-Control-Allow-Origin: *\r\n"
           "Access-Control-Allow-Methods: GET, POST, OPTIONS\r\n"
           "Access-Control-Allow-Headers: Content-Type, Authorization\r\n"
           "Content-Length: 0\r\n"
           "Connection: close\r\n"
           "\r\n";
}

std::string not_found_answer() { return json_answer(404, R"({"error": "Endpoint não encontrado"})"); }

std::string compact_json(const nlohmann::json& value) {
    // nlohmann's objects are std::map: keys come out in ascending byte order whatever the build order.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string fixed_failure(std::string_view message) {
    std::string body = R"({"success": false, "message": ")";
    body += message;
    body += "\"}";
    return body;
}

}  // namespace tarvek::app
