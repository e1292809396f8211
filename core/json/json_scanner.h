#pragma once
// A strict RFC 8259 scanner over JSON text, for readers that fill records directly in one pass
// without building a tree. Each call skips white space (space, tab, line feed, carriage return) first.
//
// Use:
//   JsonScanner scanner(text);
//   if (auto s = scanner.begin_object(); !s) return make_unexpected(s.error());
//   std::string key;
//   while (true) {
//       auto more = scanner.next_key(key);         // false after the closing brace
//       if (!more) return make_unexpected(more.error());
//       if (!*more) break;
//       ... read the member's value with read_string / read_number / read_bool / skip_value ...
//   }
//   if (auto s = scanner.finish(); !s) ...;          // "trailing characters" after the value
//
// Errors carry the line (from 1) and the column (bytes into the line, counting the offending byte).
// Strings must be valid UTF-8 and \u escapes must pair surrogates; containers nest at most 127 deep.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json/json_error.h"
#include "core/result.h"

namespace tarvek::core {

// ---- plain runs ----
// The bytes a JSON string holds as they are, found a block at a time: the one scan behind both the
// writer's copying and the scanner's reading of string contents.

// True for '"', '\\', U+0000..U+001F and every byte of a non-ASCII sequence.
inline bool json_string_byte_needs_care(unsigned char c) { return c == '"' || c == '\\' || c < 0x20 || c >= 0x80; }

// The length of text's leading run of bytes that need no care.
std::size_t json_plain_run(std::string_view text);

// ---- scanner ----

using JsonStatus = Result<void, JsonError>;

// What the next value begins with.
enum class JsonToken { object, array, string, number, boolean, null, end, invalid };

class JsonScanner {
public:
    static constexpr std::size_t max_depth = 127;

    // `depth`: the levels the text stands inside, when it is a piece of a larger text (a run of a
    // vault's items), so the nesting limit counts as it does for the whole.
    explicit JsonScanner(std::string_view text, std::size_t depth = 0) : text_(text), depth_(depth) {}

    JsonToken peek();

    // '{' and '[': each counts one nesting level, "recursion limit exceeded" past max_depth.
    JsonStatus begin_object();
    JsonStatus begin_array();

    // After begin_object: true with the member's key read (and its colon) when a member follows,
    // false once the closing brace is consumed.
    Result<bool, JsonError> next_key(std::string& key);
    // The same with the key as read_string_view gives it: no copy of a plain key.
    Result<bool, JsonError> next_key(std::string& scratch, std::string_view& key);
    // After begin_array: true when an element follows, false once the closing bracket is consumed.
    Result<bool, JsonError> next_element();
    // Closes an array that must hold no further element: a comma before ']' is "trailing comma",
    // a further element "trailing characters".
    JsonStatus end_fixed_array();
    // Closes an object that must hold exactly one member: anything but '}' is "expected value".
    JsonStatus end_single_member_object();

    JsonStatus read_string(std::string& out);
    // The same string as a view: into the text itself when it holds only plain ASCII (no escape),
    // else into `scratch`. Valid while both live.
    JsonStatus read_string_view(std::string& scratch, std::string_view& view);
    Result<JsonNumber, JsonError> read_number();
    Result<bool, JsonError> read_bool();
    JsonStatus read_null();
    JsonStatus skip_value();

    // Consumes the next value far enough to name it for an error: a scalar whole, a container's
    // opening bracket only ("sequence", "map"). Fails when no value starts here.
    Result<std::string, JsonError> describe_value();

    // Only white space may follow the top-level value.
    JsonStatus finish();

    // An error at the current place, or one that points at the next byte (counting it in the column).
    JsonError error_here(std::string message) const;
    JsonError error_at_next(std::string message);
    // The syntax error for a byte that cannot start a value: "expected value", or the EOF error.
    JsonError value_error();

    std::size_t depth() const { return depth_; }
    // Bytes consumed so far: where the next call starts reading (before its white space).
    std::size_t offset() const { return pos_; }
    // Bytes not consumed yet.
    std::size_t remaining() const { return text_.size() - pos_; }

private:
    // Compact JSON has no white space between tokens: one look settles most calls.
    void skip_white_space() {
        if (pos_ < text_.size() && text_[pos_] > ' ') return;
        skip_white_space_run();
    }
    void skip_white_space_run();
    JsonError error_at(std::size_t offset, std::string message) const;
    JsonStatus enter(char open);
    JsonStatus read_literal(std::string_view literal);
    JsonStatus read_escape(std::string& out);
    // Checks one string as read_string does without copying it: a skipped value may be a password.
    JsonStatus skip_string();
    Result<std::uint32_t, JsonError> read_hex4();
    Result<bool, JsonError> next_in_container(char close, std::string_view eof_message);

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::size_t line_start_ = 0;
    std::size_t depth_ = 0;
    std::array<bool, max_depth + 1> first_{};  // whether the container at each level has had no member yet
};

}  // namespace tarvek::core
