#pragma once
// A first look at one request's JSON text ({"id": …, "cmd": "<name>", "args": {…}}) that finds
// where its members lie without building any value. The arguments are read later, each by the
// reader its command needs, straight from the request's own text.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvek::request_text {

// Where one JSON value lies in the request's text.
struct TextSpan {
    std::size_t begin = 0;
    std::size_t size = 0;
    std::string_view of(std::string_view text) const { return text.substr(begin, size); }
};

struct ArgumentMember {
    std::string key;
    TextSpan value;
    // False for a member whose extent was found without checking its syntax: whoever reads it
    // checks it, and anyone who leaves it unread must check it with is_json_value.
    bool checked = true;
};

enum class IdKind { absent, text, number, null, other };

struct RequestFields {
    IdKind id_kind = IdKind::absent;
    TextSpan id;                         // the id's own text, when it has one
    std::optional<std::string> command;  // the "cmd" member, when it is a string
    bool has_args = false;
    bool args_object = false;
    TextSpan args;                        // the "args" value, when present
    std::vector<ArgumentMember> members;  // its members when it is an object; of equal keys the last
};

// Reads the members of the request object. Equal keys count once, the last one, as with the full
// parser. Members of the arguments named in `deferred_keys` whose value is an object or an array
// are only measured (checked = false). Returns nothing for a text this reader does not settle: one
// that is not JSON or not an object, or JSON beyond this reader (nesting deeper than its limit, a
// byte-order mark); the full parser then decides.
std::optional<RequestFields> scan_request_fields(std::string_view text, std::span<const std::string_view> deferred_keys);

// Whether `text` is exactly one JSON value, white space around it allowed.
bool is_json_value(std::string_view text);

}  // namespace tarvek::request_text
