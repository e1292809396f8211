#pragma once
// The local server's answers: what a route hands back (a status, a kind and a body), the one place
// that turns an answer into bytes with its headers, and the JSON forms of the bodies.
//
// Every JSON body is a record written through its field table. Each table lists its keys in the order
// the server has always answered (ascending byte order for built bodies, the written order for the fixed
// ones): peers and the phone page may compare the bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/json_fields.h"

namespace tarvek::app {

enum class AnswerKind { json, phone_page, preflight };

struct HttpAnswer {
    std::uint16_t status = 200;
    AnswerKind kind = AnswerKind::json;
    std::string body;
    std::string script_nonce;  // the phone page's: the one inline script and style its policy allows
};

// What a route hands back: the answer, or nothing when the connection is closed unanswered (a lock
// left unusable by an earlier failure).
using RouteAnswer = std::optional<HttpAnswer>;

HttpAnswer json_answer(std::uint16_t status, std::string body);
// The phone page, whose inline script and style carry `script_nonce`.
HttpAnswer html_answer(std::string page, std::string script_nonce);
// 204 to a browser extension's OPTIONS for a route it may read.
HttpAnswer preflight_answer();
// 404 with {"error": "Endpoint não encontrado"}.
HttpAnswer not_found_answer();
// Requests refused before any route sees them: 400 (a head two readers could frame differently), 431
// (a head that does not end within the limit) and 413 (a body that would pass it).
HttpAnswer malformed_request_answer();
HttpAnswer head_too_large_answer();
HttpAnswer body_too_large_answer();

// The answer's bytes. Status line "HTTP/1.1 {status} OK" (the reason is always OK; 204 says No
// Content), Content-Length in bytes, Connection: close; JSON answers are never cached or sniffed; the
// phone page carries its content policy and may not be framed. `allowed_origin`, a browser extension's
// origin, is echoed with Vary: Origin; without one the answer has no cross-origin header at all.
std::string answer_bytes(const HttpAnswer& answer, std::optional<std::string_view> allowed_origin);

// A built body: compact, keys in table order, UTF-8 written as itself (invalid bytes as U+FFFD).
template <class Record>
std::string json_body(const core::JsonRecord<Record>& record, const Record& value) {
    std::string body;
    core::write_record(body, record, value);
    return body;
}

// The one-line form of the fixed bodies, {"key": value, "key": value}, keys in table order.
template <class Record>
std::string spaced_json_body(const core::JsonRecord<Record>& record, const Record& value) {
    std::string body;
    core::write_record_as(body, record, value, core::spaced_layout);
    return body;
}

// A route's outcome: {"message": "<message>", "success": <success>}, compact.
std::string outcome_json(std::string message, bool success);
// A fixed failure body: {"success": false, "message": "<message>"}, spaced.
std::string fixed_failure(std::string_view message);

}  // namespace tarvek::app
