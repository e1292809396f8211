/*
 * Answers are made in two stages: small factories fill an HttpAnswer, and answer_bytes later turns
 * it into one whole HTTP message. JSON bodies are written beforehand from a plain struct through a
 * constant field table, and the answer's kind then picks the headers. No state is kept between
 * calls.
 */
#include "apps/desktop/server/http_answer.h"

namespace tarvek::app {
namespace {

using core::json_field;
using core::JsonField;
using core::JsonRecord;

// {"error": "..."}: the answer to a request no route takes.
struct ErrorBody {
    std::string error;
};
constexpr JsonField<ErrorBody> error_fields[] = {json_field<&ErrorBody::error>("error")};
constexpr JsonRecord<ErrorBody> error_record{"ErrorBody", error_fields};

HttpAnswer error_answer(std::uint16_t status, std::string error) {
    return json_answer(status, spaced_json_body(error_record, ErrorBody{std::move(error)}));
}

// A route's outcome. The built bodies give its keys in ascending order, the fixed failures success first.
struct OutcomeBody {
    std::string message;
    bool success = false;
};
constexpr JsonField<OutcomeBody> outcome_fields[] = {
    json_field<&OutcomeBody::message>("message"),
    json_field<&OutcomeBody::success>("success"),
};
constexpr JsonRecord<OutcomeBody> outcome_record{"OutcomeBody", outcome_fields};
// A second table over the same struct: the table's order, not the members', decides the order of
// the keys in the bytes.
constexpr JsonField<OutcomeBody> fixed_failure_fields[] = {
    json_field<&OutcomeBody::success>("success"),
    json_field<&OutcomeBody::message>("message"),
};
constexpr JsonRecord<OutcomeBody> fixed_failure_record{"OutcomeBody", fixed_failure_fields};

// Nothing but the page's own inline script and style, its fetches to this server, and no framing.
std::string phone_page_policy(std::string_view nonce) {
    // frame-ancestors, base-uri and form-action do not fall back to default-src, so each has to be
    // closed by name.
    std::string policy = "default-src 'none'; script-src 'nonce-";
    policy += nonce;
    policy += "'; style-src 'nonce-";
    policy += nonce;
    policy += "'; connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'";
    return policy;
}

// Name and value are written as they stand, so neither may hold a line end: it would end the
// header early.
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

// answer_bytes goes by the kind, not by the 204, when it picks the reason phrase and the headers.
HttpAnswer preflight_answer() { return {.status = 204, .kind = AnswerKind::preflight, .body = {}, .script_nonce = {}}; }

HttpAnswer not_found_answer() { return error_answer(404, "Endpoint não encontrado"); }

HttpAnswer malformed_request_answer() { return error_answer(400, "Requisição malformada"); }

HttpAnswer head_too_large_answer() { return error_answer(431, "Cabeçalhos da requisição grandes demais"); }

HttpAnswer body_too_large_answer() { return error_answer(413, "Corpo da requisição grande demais"); }

std::string answer_bytes(const HttpAnswer& answer, std::optional<std::string_view> allowed_origin) {
    // A JSON answer with status 404 starts "HTTP/1.1 404 OK": clients have to go by the number.
    std::string bytes = "HTTP/1.1 " + std::to_string(answer.status) +
                        (answer.kind == AnswerKind::preflight ? " No Content\r\n" : " OK\r\n");
    // There is no default branch: a new kind would go out without a Content-Type until it gets a
    // case here.
    switch (answer.kind) {
    case AnswerKind::json:
        add_line(bytes, "Content-Type", "application/json; charset=utf-8");
        break;
    case AnswerKind::phone_page:
        add_line(bytes, "Content-Type", "text/html; charset=utf-8");
        add_line(bytes, "Content-Security-Policy", phone_page_policy(answer.script_nonce));
        // Says the same as the policy's frame-ancestors, for browsers that do not know that
        // directive.
        add_line(bytes, "X-Frame-Options", "DENY");
        add_line(bytes, "Referrer-Policy", "no-referrer");
        break;
    case AnswerKind::preflight:
        break;
    }
    if (allowed_origin) {
        add_line(bytes, "Access-Control-Allow-Origin", *allowed_origin);
        // The headers differ by origin, so a cache must not hand one origin's answer to another.
        add_line(bytes, "Vary", "Origin");
        // Browsers look for these two permissions in the preflight's answer, before they send the
        // real request.
        if (answer.kind == AnswerKind::preflight) {
            add_line(bytes, "Access-Control-Allow-Methods", "GET, POST, OPTIONS");
            add_line(bytes, "Access-Control-Allow-Headers", "Content-Type, Authorization");
        }
    }
    if (answer.kind != AnswerKind::preflight) {
        add_line(bytes, "Cache-Control", "no-store");
        add_line(bytes, "X-Content-Type-Options", "nosniff");
    }
    // size() counts UTF-8 bytes, as HTTP needs: "não" counts 4, not 3.
    add_line(bytes, "Content-Length", std::to_string(answer.body.size()));
    add_line(bytes, "Connection", "close");
    bytes += "\r\n";
    // The body may carry passwords (the logins answer): it is copied once, into room of its size.
    bytes.reserve(bytes.size() + answer.body.size());
    bytes += answer.body;
    return bytes;
}

std::string outcome_json(std::string message, bool success) {
    return json_body(outcome_record, OutcomeBody{.message = std::move(message), .success = success});
}

// The initializer names message first, yet success leads in the bytes, because
// fixed_failure_record lists it first.
std::string fixed_failure(std::string_view message) {
    return spaced_json_body(fixed_failure_record, OutcomeBody{.message = std::string(message), .success = false});
}

}  // namespace tarvek::app
