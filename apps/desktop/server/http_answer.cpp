#include "apps/desktop/server/http_answer.h"

namespace tarvek::app {
namespace {

// Nothing but the page's own inline script and style, its fetches to this server, and no framing.
std::string phone_page_policy(std::string_view nonce) {
    std::string policy = "default-src 'none'; script-src 'nonce-";
    policy += nonce;
    policy += "'; style-src 'nonce-";
    policy += nonce;
    policy += "'; connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'";
    return policy;
}

void add_line(std::string& head, std::string_view name, std::string_view value) {
    head += name;
    head += ": ";
    head += value;
    head += "\r\n";
}

}  // namespace

HttpAnswer json_answer(std::uint16_t status, std::string body) {
    return {.status = status, .kind = AnswerKind::json, .body = std::move(body), .script_nonce = {}};
}

HttpAnswer html_answer(std::string page, std::string script_nonce) {
    return {.status = 200, .kind = AnswerKind::phone_page, .body = std::move(page), .script_nonce = std::move(script_nonce)};
}

HttpAnswer preflight_answer() { return {.status = 204, .kind = AnswerKind::preflight, .body = {}, .script_nonce = {}}; }

HttpAnswer not_found_answer() { return json_answer(404, R"({"error": "Endpoint não encontrado"})"); }

HttpAnswer malformed_request_answer() { return json_answer(400, R"({"error": "Requisição malformada"})"); }

HttpAnswer head_too_large_answer() {
    return json_answer(431, R"({"error": "Cabeçalhos da requisição grandes demais"})");
}

HttpAnswer body_too_large_answer() { return json_answer(413, R"({"error": "Corpo da requisição grande demais"})"); }

std::string answer_bytes(const HttpAnswer& answer, std::optional<std::string_view> allowed_origin) {
    std::string bytes = "HTTP/1.1 " + std::to_string(answer.status) +
                        (answer.kind == AnswerKind::preflight ? " No Content\r\n" : " OK\r\n");
    switch (answer.kind) {
    case AnswerKind::json:
        add_line(bytes, "Content-Type", "application/json; charset=utf-8");
        break;
    case AnswerKind::phone_page:
        add_line(bytes, "Content-Type", "text/html; charset=utf-8");
        add_line(bytes, "Content-Security-Policy", phone_page_policy(answer.script_nonce));
        add_line(bytes, "X-Frame-Options", "DENY");
        add_line(bytes, "Referrer-Policy", "no-referrer");
        break;
    case AnswerKind::preflight:
        break;
    }
    if (allowed_origin) {
        add_line(bytes, "Access-Control-Allow-Origin", *allowed_origin);
        add_line(bytes, "Vary", "Origin");
        if (answer.kind == AnswerKind::preflight) {
            add_line(bytes, "Access-Control-Allow-Methods", "GET, POST, OPTIONS");
            add_line(bytes, "Access-Control-Allow-Headers", "Content-Type, Authorization");
        }
    }
    if (answer.kind != AnswerKind::preflight) {
        add_line(bytes, "Cache-Control", "no-store");
        add_line(bytes, "X-Content-Type-Options", "nosniff");
    }
    add_line(bytes, "Content-Length", std::to_string(answer.body.size()));
    add_line(bytes, "Connection", "close");
    bytes += "\r\n";
    bytes += answer.body;
    return bytes;
}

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
