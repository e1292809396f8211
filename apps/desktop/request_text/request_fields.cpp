/*
 * Finds the members of a request object by moving one position through the text, keeping values as
 * offsets instead of building them. The pass over the outer object hands "args" to an inner pass
 * of the same kind, which leaves the position just past what it read. Values are checked as they
 * are skipped, except deferred objects and arrays, which are only measured by their brackets and
 * marked unchecked. A failure at any depth ends the scan with no result, so partly filled fields
 * do not reach the caller.
 */
#include "apps/desktop/request_text/request_fields.h"

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

#include "core/json/json_scanner.h"

namespace tarvek::request_text {

namespace {

using core::JsonScanner;
using core::JsonToken;

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class RequestScan {
public:
    RequestScan(std::string_view text, std::span<const std::string_view> deferred) : text_(text), deferred_(deferred) {}

    std::optional<RequestFields> run();

private:
    void skip_white_space() {
        while (pos_ < text_.size() && is_white_space(text_[pos_])) ++pos_;
    }
    bool expect(char c) {
        skip_white_space();
        if (pos_ >= text_.size() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    // Looks without consuming. The '\0' at the end of the text matches none of the characters the
    // callers test for, so running out counts as a mismatch.
    char next() {
        skip_white_space();
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }

    // One object's members: calls on_member(key) with pos_ at the member's value; on_member reads
    // the value and returns false to give up.
    template <class OnMember>
    bool members(OnMember on_member);
    bool key(std::string& out);
    // Checks and skips one value; its span through `span`.
    bool value(TextSpan& span, JsonToken* token = nullptr);
    // Finds the end of an object or array without checking what is inside it.
    bool measure(TextSpan& span);
    bool arguments(RequestFields& fields);

    // Both views are borrowed for the length of the scan. The result holds offsets into this whole
    // text, not into "args", and must be read against the same text.
    std::string_view text_;
    std::span<const std::string_view> deferred_;
    std::size_t pos_ = 0;
};

template <class OnMember>
bool RequestScan::members(OnMember on_member) {
    if (!expect('{')) return false;
    if (next() == '}') {
        ++pos_;
        return true;
    }
    std::string name;
    for (;;) {
        if (!key(name) || !expect(':') || !on_member(name)) return false;
        const char c = next();
        // Steps over the comma or brace. After a comma another key must follow, so {"a":1,} fails
        // in key, where a brace is not a string.
        ++pos_;
        if (c == '}') return true;
        if (c != ',') return false;
    }
}

bool RequestScan::key(std::string& out) {
    skip_white_space();
    JsonScanner scanner(text_.substr(pos_));
    if (scanner.peek() != JsonToken::string || !scanner.read_string(out)) return false;
    pos_ += scanner.offset();
    return true;
}

bool RequestScan::value(TextSpan& span, JsonToken* token) {
    skip_white_space();
    JsonScanner scanner(text_.substr(pos_));
    if (token != nullptr) *token = scanner.peek();
    if (!scanner.skip_value()) return false;
    // The scanner counts from pos_, so the span is taken before pos_ moves: in {"id": 7} the value
    // begins at 7.
    span = {pos_, scanner.offset()};
    pos_ += scanner.offset();
    return true;
}

bool RequestScan::measure(TextSpan& span) {
    skip_white_space();
    const char* const start = text_.data() + pos_;
    const char* const end = text_.data() + text_.size();
    // Braces and brackets share one count, so [} passes as a complete value of two bytes. That is
    // why a measured member is marked unchecked.
    std::size_t depth = 0;
    for (const char* p = start; p < end; ++p) {
        switch (*p) {
            case '"': {
                // To the closing quote: one not preceded by an odd run of backslashes.
                for (;;) {
                    const auto* quote = static_cast<const char*>(std::memchr(p + 1, '"', static_cast<std::size_t>(end - p - 1)));
                    if (quote == nullptr) return false;
                    // In "a\"" one backslash stands before the second quote, so that quote is
                    // escaped and the search goes on. In "a\\" there are two, so the quote closes
                    // the string.
                    std::size_t backslashes = 0;
                    while (quote - backslashes > p + 1 && quote[-1 - static_cast<std::ptrdiff_t>(backslashes)] == '\\') ++backslashes;
                    p = quote;
                    if (backslashes % 2 == 0) break;
                }
                break;
            }
            case '{':
            case '[': ++depth; break;
            case '}':
            case ']':
                if (depth == 0) return false;
                if (--depth == 0) {
                    const auto size = static_cast<std::size_t>(p + 1 - start);
                    span = {pos_, size};
                    pos_ += size;
                    return true;
                }
                break;
            default: break;
        }
    }
    return false;
}

bool RequestScan::arguments(RequestFields& fields) {
    fields.has_args = true;
    // A repeated "args" replaces the earlier one whole; their members are not merged.
    fields.members.clear();
    skip_white_space();
    const std::size_t start = pos_;
    if (next() != '{') {
        fields.args_object = false;
        return value(fields.args);
    }
    fields.args_object = true;
    const bool read = members([&](const std::string& name) {
        ArgumentMember member{name, {}, true};
        const char c = next();
        // Only objects and arrays are deferred, since measure needs an opening bracket to count
        // from. A string or number under a deferred key is checked at once.
        const bool deferred = (c == '{' || c == '[') &&
                              std::find(deferred_.begin(), deferred_.end(), std::string_view(name)) != deferred_.end();
        if (deferred) {
            member.checked = false;
            if (!measure(member.value)) return false;
        } else if (!value(member.value)) {
            return false;
        }
        // Of equal keys the later value takes the earlier one's place in the list:
        // {"a":1,"b":2,"a":3} gives a with 3, then b.
        const auto same = std::find_if(fields.members.begin(), fields.members.end(),
                                       [&](const ArgumentMember& m) { return m.key == name; });
        if (same == fields.members.end()) {
            fields.members.push_back(std::move(member));
            return true;
        }
        // The earlier one is dropped, but its text must still be JSON.
        if (!same->checked && !is_json_value(same->value.of(text_))) return false;
        *same = std::move(member);
        return true;
    });
    fields.args = {start, pos_ - start};
    return read;
}

std::optional<RequestFields> RequestScan::run() {
    RequestFields fields;
    const bool read = members([&](const std::string& name) {
        if (name == "args") {
            // Equal keys: the last "args" counts, and the earlier one's unchecked members must be JSON.
            for (const auto& member : fields.members)
                if (!member.checked && !is_json_value(member.value.of(text_))) return false;
            return arguments(fields);
        }
        TextSpan span;
        JsonToken token = JsonToken::invalid;
        if (!value(span, &token)) return false;
        if (name == "id") {
            fields.id = span;
            fields.id_kind = token == JsonToken::string   ? IdKind::text
                             : token == JsonToken::number ? IdKind::number
                             : token == JsonToken::null   ? IdKind::null
                                                          : IdKind::other;
        } else if (name == "cmd") {
            // Cleared first, since the last "cmd" counts even when it is not a string:
            // {"cmd":"x","cmd":1} leaves no command.
            fields.command.reset();
            if (token == JsonToken::string) {
                JsonScanner scanner(span.of(text_));
                std::string command;
                if (!scanner.read_string(command)) return false;
                fields.command = std::move(command);
            }
        }
        return true;
    });
    if (!read) return std::nullopt;
    skip_white_space();
    // Only white space may follow the closing brace, so {} x gives no result.
    if (pos_ != text_.size()) return std::nullopt;
    return fields;
}

}  // namespace

std::optional<RequestFields> scan_request_fields(std::string_view text, std::span<const std::string_view> deferred_keys) {
    return RequestScan(text, deferred_keys).run();
}

bool is_json_value(std::string_view text) {
    // A refusal by the scanner is not final, so a text that is not JSON goes through both parsers
    // before the answer is false.
    JsonScanner scanner(text);
    if (scanner.skip_value() && scanner.finish()) return true;
    // Past the scanner's nesting limit the full parser still takes the text.
    return nlohmann::json::accept(text);
}

}  // namespace tarvek::request_text
