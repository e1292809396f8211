/*
 * Walks JSON text with a single cursor, `pos_`, checking the grammar as it goes and handing each
 * value to the caller without building a tree. Containers are driven from outside: a begin call
 * opens a level, the next call says whether a member follows, and the caller must consume that
 * member's value before asking again. `depth_` and `first_` carry the container state between
 * those calls, while `line_` and `line_start_` turn the cursor into a line and column when a call
 * fails. Failing calls may leave the cursor past the offending byte, so a scanner that has
 * returned an error is good only for reporting it.
 */
#include "core/json/json_scanner.h"

#include <bit>
#include <charconv>
#include <cstdint>

#include "core/secret_buffer.h"
#include "core/text/byte_blocks.h"
#include "core/text/hex.h"
#include "core/text/utf8.h"

namespace tarvek::core {

namespace {

// These tell apart what was open when the text ran out. Inside a container the list or object
// message applies, but once a comma has been read a value is due, so `[1,` ends with the value
// message.
constexpr std::string_view eof_value = "EOF while parsing a value";
constexpr std::string_view eof_string = "EOF while parsing a string";
constexpr std::string_view eof_object = "EOF while parsing an object";
constexpr std::string_view eof_list = "EOF while parsing a list";

// Compares directly instead of calling std::isdigit, which depends on the C locale and is
// undefined for negative char values, as non-ASCII bytes are where char is signed.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Whole blocks are tested first and the tail shorter than a block byte by byte, so no read goes
// past the end of `text`. Both halves must agree with `json_string_byte_needs_care`: a byte let
// through here is copied or viewed without another check.
std::size_t json_plain_run(std::string_view text) {
    std::size_t run = 0;
    for (; run + byte_blocks::block <= text.size(); run += byte_blocks::block) {
        const char* bytes = text.data() + run;
        const std::uint32_t care = byte_blocks::high(bytes) | byte_blocks::controls(bytes) |
                                   byte_blocks::equal(bytes, '"') | byte_blocks::equal(bytes, '\\');
        // Bit i of the mask stands for byte i of the block, so the lowest set bit is the first
        // byte that needs care: a quote at byte 5 of the second block gives one block plus 5.
        if (care != 0) return run + static_cast<std::size_t>(std::countr_zero(care));
    }
    while (run < text.size() && !json_string_byte_needs_care(static_cast<unsigned char>(text[run]))) ++run;
    // Equals `text.size()` when nothing needs care, so callers must test for the end before
    // looking at the byte there.
    return run;
}

// The column is the distance from the start of the line, so an offset just past the offending byte
// counts that byte. In `[1,\n2,\n]` the last line starts at offset 7; the bracket is consumed, the
// offset is 8 and the column 1.
JsonError JsonScanner::error_at(std::size_t offset, std::string message) const {
    return JsonError{std::move(message), TextPosition{line_, offset - line_start_}};
}

JsonError JsonScanner::error_here(std::string message) const { return error_at(pos_, std::move(message)); }

// Steps over the offending byte so that the column includes it. At the end of the text there is
// nothing to step over, and the column stays that of the last byte.
JsonError JsonScanner::error_at_next(std::string message) {
    if (pos_ < text_.size()) ++pos_;
    return error_here(std::move(message));
}

// Needs the cursor on the byte that failed, with white space already skipped; otherwise a blank
// would be blamed.
JsonError JsonScanner::value_error() {
    if (pos_ >= text_.size()) return error_here(std::string(eof_value));
    return error_at_next("expected value");
}

// The one place where lines are counted. That is enough because a raw line feed inside a string is
// refused as a control character, so no successful read passes one elsewhere.
void JsonScanner::skip_white_space_run() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c == '\n') {
            ++line_;
            // The new line begins after the line feed, which makes the next byte column 1 once it
            // is consumed.
            line_start_ = pos_ + 1;
        } else if (c != ' ' && c != '\t' && c != '\r') {
            return;
        }
        ++pos_;
    }
}

// Consumes white space only and judges by the first byte alone: `trUe` is reported as a boolean
// here, and the misspelling comes to light in `read_literal`.
JsonToken JsonScanner::peek() {
    skip_white_space();
    if (pos_ >= text_.size()) return JsonToken::end;
    switch (text_[pos_]) {
        case '{': return JsonToken::object;
        case '[': return JsonToken::array;
        case '"': return JsonToken::string;
        case 't':
        case 'f': return JsonToken::boolean;
        case 'n': return JsonToken::null;
        case '-': return JsonToken::number;
        default: return is_digit(text_[pos_]) ? JsonToken::number : JsonToken::invalid;
    }
}

JsonStatus JsonScanner::enter(char open) {
    skip_white_space();
    if (pos_ >= text_.size() || text_[pos_] != open) return make_unexpected(value_error());
    // The bracket is consumed before the depth is tested, so the error's column counts it: with
    // 128 opening brackets the last one is refused at column 128.
    ++pos_;
    if (depth_ == max_depth) return make_unexpected(error_here("recursion limit exceeded"));
    // Level 0 is the place outside any container, so the deepest index is 127, which is why
    // `first_` has `max_depth + 1` entries. The flag must be set anew, since an earlier container
    // at the same level has cleared it.
    first_[++depth_] = true;
    return {};
}

JsonStatus JsonScanner::begin_object() { return enter('{'); }
JsonStatus JsonScanner::begin_array() { return enter('['); }

// The shared step of objects and arrays. It returns true with the cursor on the first byte of the
// next member, and false with the closing bracket consumed and the level left.
Result<bool, JsonError> JsonScanner::next_in_container(char close, std::string_view eof_message) {
    skip_white_space();
    if (pos_ >= text_.size()) return make_unexpected(error_here(std::string(eof_message)));
    // Read and cleared before the bracket test, so the following call on this level demands a
    // comma.
    const bool first = first_[depth_];
    first_[depth_] = false;
    if (text_[pos_] == close) {
        ++pos_;
        --depth_;
        return false;
    }
    // No comma is due before the first member. For `[,1]` this returns true, and the comma is then
    // refused by whatever reads the value.
    if (first) return true;
    if (text_[pos_] != ',') {
        return make_unexpected(error_at_next(close == '}' ? "expected `,` or `}`" : "expected `,` or `]`"));
    }
    ++pos_;
    skip_white_space();
    if (pos_ >= text_.size()) return make_unexpected(error_here(std::string(eof_value)));
    // Without this test `[1,]` would report a member, and the complaint would be a plain "expected
    // value" from the next read.
    if (text_[pos_] == close) return make_unexpected(error_at_next("trailing comma"));
    return true;
}

// Copies the key out, so it stays valid whatever happens to the text. At the closing brace `key`
// keeps its former contents; after an error it may hold part of a string.
Result<bool, JsonError> JsonScanner::next_key(std::string& key) {
    std::string_view view;
    auto more = next_key(key, view);
    if (more && *more) key.assign(view.data(), view.size());  // view may stand in key itself
    return more;
}

// `next_in_container` has already skipped white space and checked for the end, so the byte under
// the cursor can be tested directly. Repeated keys are returned one after another; nothing here
// compares them.
Result<bool, JsonError> JsonScanner::next_key(std::string& scratch, std::string_view& key) {
    auto more = next_in_container('}', eof_object);
    if (!more || !*more) return more;
    if (text_[pos_] != '"') return make_unexpected(error_at_next("key must be a string"));
    if (auto s = read_string_view(scratch, key); !s) return make_unexpected(std::move(s).error());
    skip_white_space();
    if (pos_ >= text_.size()) return make_unexpected(error_here(std::string(eof_object)));
    if (text_[pos_] != ':') return make_unexpected(error_at_next("expected `:`"));
    ++pos_;
    return true;
}

Result<bool, JsonError> JsonScanner::next_element() { return next_in_container(']', eof_list); }

// To be called after the last expected element's value has been read, in place of `next_element`.
// In `[1,2]` the comma is taken and the error then points at the 2, column 4.
JsonStatus JsonScanner::end_fixed_array() {
    skip_white_space();
    if (pos_ >= text_.size()) return make_unexpected(error_here(std::string(eof_list)));
    if (text_[pos_] == ']') {
        ++pos_;
        --depth_;
        return {};
    }
    if (text_[pos_] != ',') return make_unexpected(error_at_next("expected `,` or `]`"));
    ++pos_;
    skip_white_space();
    if (pos_ < text_.size() && text_[pos_] == ']') return make_unexpected(error_at_next("trailing comma"));
    return make_unexpected(error_at_next("trailing characters"));
}

// To be called once the single member's value has been read. A comma is not accepted either:
// `{"a":1,"b":2}` fails at column 7.
JsonStatus JsonScanner::end_single_member_object() {
    skip_white_space();
    if (pos_ >= text_.size()) return make_unexpected(error_here(std::string(eof_object)));
    if (text_[pos_] != '}') return make_unexpected(error_at_next("expected value"));
    ++pos_;
    --depth_;
    return {};
}

// Yields one UTF-16 code unit, which may be half of a surrogate pair; pairing is left to
// `read_escape`. The digits of `00e9` build up as 0, 0, 0xE, 0xE9.
Result<std::uint32_t, JsonError> JsonScanner::read_hex4() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos_ >= text_.size()) return make_unexpected(error_here(std::string(eof_string)));
        const int digit = hex_digit_value(text_[pos_]);
        if (digit < 0) return make_unexpected(error_at_next("invalid escape"));
        value = value << 4 | static_cast<std::uint32_t>(digit);
        ++pos_;
    }
    return value;
}

JsonStatus JsonScanner::read_escape(std::string& out) {
    // pos_ is just past the backslash.
    if (pos_ >= text_.size()) return make_unexpected(error_here(std::string(eof_string)));
    // The escape letter is consumed here, so the default case reports with `error_here`;
    // `error_at_next` would count one byte too many.
    const char c = text_[pos_++];
    switch (c) {
        case '"': out += '"'; return {};
        case '\\': out += '\\'; return {};
        case '/': out += '/'; return {};
        case 'b': out += '\b'; return {};
        case 'f': out += '\f'; return {};
        case 'n': out += '\n'; return {};
        case 'r': out += '\r'; return {};
        case 't': out += '\t'; return {};
        case 'u': break;
        default: return make_unexpected(error_here("invalid escape"));
    }
    auto unit = read_hex4();
    if (!unit) return make_unexpected(std::move(unit).error());
    char32_t code_point = *unit;
    // A low surrogate is valid only as the second half, which is read further down. Refusing it
    // here, and unmatched high ones below, keeps surrogates away from `append_utf8`.
    if (code_point >= 0xDC00 && code_point <= 0xDFFF) {
        return make_unexpected(error_here("unpaired surrogate in unicode escape"));
    }
    if (code_point >= 0xD800 && code_point <= 0xDBFF) {
        // A high surrogate must be followed directly by an escaped low one.
        if (text_.substr(pos_, 2) != "\\u") {
            // Text that stops where the second escape could still have come is an end-of-text
            // error, not an unpaired surrogate. The position is the end of the text, so that a
            // final backslash is counted.
            if (text_.substr(pos_) == "" || text_.substr(pos_) == "\\") {
                return make_unexpected(error_at(text_.size(), std::string(eof_string)));
            }
            return make_unexpected(error_here("unpaired surrogate in unicode escape"));
        }
        pos_ += 2;
        auto low = read_hex4();
        if (!low) return make_unexpected(std::move(low).error());
        if (*low < 0xDC00 || *low > 0xDFFF) return make_unexpected(error_here("unpaired surrogate in unicode escape"));
        // Each half gives ten bits. For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        code_point = 0x10000 + ((code_point - 0xD800) << 10) + (*low - 0xDC00);
    }
    append_utf8(out, code_point);
    return {};
}

// Replaces the contents of `out`. On failure `out` holds what was decoded before the error, so
// check the status before using it.
JsonStatus JsonScanner::read_string(std::string& out) {
    skip_white_space();
    if (pos_ >= text_.size() || text_[pos_] != '"') return make_unexpected(value_error());
    ++pos_;
    out.clear();
    while (true) {
        // Copy the run of plain ASCII in one go.
        const std::size_t run = pos_ + json_plain_run(text_.substr(pos_));
        out.append(text_.data() + pos_, run - pos_);
        pos_ = run;
        if (pos_ >= text_.size()) return make_unexpected(error_here(std::string(eof_string)));
        const auto c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"') {
            ++pos_;
            return {};
        }
        if (c == '\\') {
            ++pos_;
            if (auto s = read_escape(out); !s) return s;
        } else if (c < 0x20) {
            return make_unexpected(error_at_next("control character (\\u0000-\\u001F) found while parsing a string"));
        } else {
            // Only bytes from 0x80 up get here, as `json_plain_run` passes over the rest of ASCII.
            // The decoder moves `pos_` past a valid sequence, whose bytes are then copied
            // unchanged.
            const std::size_t start = pos_;
            if (!decode_utf8_at(text_, pos_)) return make_unexpected(error_at_next("invalid UTF-8 in string"));
            out.append(text_.data() + start, pos_ - start);
        }
    }
}

// Makes the checks of `read_string` in the same order, so a skipped string fails with the same
// message and position. Change the two together.
JsonStatus JsonScanner::skip_string() {
    skip_white_space();
    if (pos_ >= text_.size() || text_[pos_] != '"') return make_unexpected(value_error());
    ++pos_;
    // One escape's bytes at a time: they fit the short-string room, and are wiped before it goes.
    std::string escaped;
    const auto wiped = [&escaped](JsonStatus status) {
        wipe_secret(escaped.data(), escaped.size());
        return status;
    };
    while (true) {
        pos_ += json_plain_run(text_.substr(pos_));
        if (pos_ >= text_.size()) return make_unexpected(error_here(std::string(eof_string)));
        const auto c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"') {
            ++pos_;
            return wiped({});
        }
        if (c == '\\') {
            ++pos_;
            // Emptied for each escape, so it holds one code point, at most four bytes of UTF-8,
            // however long the string is. The escape still has to be decoded, because
            // `read_escape` is where surrogate pairs are checked.
            escaped.clear();
            if (auto s = read_escape(escaped); !s) return wiped(s);
        } else if (c < 0x20) {
            return wiped(make_unexpected(error_at_next("control character (\\u0000-\\u001F) found while parsing a string")));
        } else if (!decode_utf8_at(text_, pos_)) {
            return wiped(make_unexpected(error_at_next("invalid UTF-8 in string")));
        }
    }
}

// The quick path leaves `scratch` untouched and moves the cursor only on success. The slow path
// can therefore start again at the opening quote and report errors exactly as `read_string` does.
JsonStatus JsonScanner::read_string_view(std::string& scratch, std::string_view& view) {
    skip_white_space();
    if (pos_ < text_.size() && text_[pos_] == '"') {
        const std::size_t start = pos_ + 1;
        const std::size_t end = start + json_plain_run(text_.substr(start));
        if (end < text_.size() && text_[end] == '"') {
            view = text_.substr(start, end - start);
            pos_ = end + 1;
            return {};
        }
    }
    // Escapes, non-ASCII text or an error: the full reading, from the opening quote again.
    auto st = read_string(scratch);
    // Set after the reading, since appending may move the buffer of `scratch`. The next use of the
    // same scratch invalidates this view.
    view = scratch;
    return st;
}

// Checks the grammar first, then converts the stretch found. What follows the number is not
// examined: in `1x` the 1 is read and the x is left to the next call.
Result<JsonNumber, JsonError> JsonScanner::read_number() {
    skip_white_space();
    const std::size_t start = pos_;
    // Gives NUL past the end, which matches none of the characters looked for, so the lookahead
    // needs no bounds tests.
    const auto at = [&](std::size_t i) { return i < text_.size() ? text_[i] : '\0'; };
    const auto need_digit = [&]() -> JsonStatus {
        if (pos_ >= text_.size()) return make_unexpected(error_here(std::string(eof_value)));
        if (!is_digit(text_[pos_])) return make_unexpected(error_at_next("invalid number"));
        return {};
    };
    const bool negative = at(pos_) == '-';
    if (negative) ++pos_;
    if (!negative && !is_digit(at(pos_))) return make_unexpected(value_error());
    if (auto s = need_digit(); !s) return make_unexpected(std::move(s).error());
    const std::size_t digits_start = pos_;
    if (text_[pos_] == '0') {
        ++pos_;
        // A leading zero must stand alone before any fraction or exponent, so `01` is refused at
        // column 2.
        if (is_digit(at(pos_))) return make_unexpected(error_at_next("invalid number"));
    } else {
        while (is_digit(at(pos_))) ++pos_;
    }
    const std::size_t digits_end = pos_;
    bool is_integer = true;
    if (at(pos_) == '.') {
        is_integer = false;
        ++pos_;
        if (auto s = need_digit(); !s) return make_unexpected(std::move(s).error());
        while (is_digit(at(pos_))) ++pos_;
    }
    bool negative_exponent = false;
    if (at(pos_) == 'e' || at(pos_) == 'E') {
        is_integer = false;
        ++pos_;
        if (at(pos_) == '+' || at(pos_) == '-') negative_exponent = text_[pos_++] == '-';
        if (auto s = need_digit(); !s) return make_unexpected(std::move(s).error());
        while (is_digit(at(pos_))) ++pos_;
    }

    JsonNumber number;
    if (is_integer) {
        std::uint64_t magnitude = 0;
        const auto parsed = std::from_chars(text_.data() + digits_start, text_.data() + digits_end, magnitude);
        if (parsed.ec == std::errc{}) {
            if (!negative) {
                number.unsigned_value = magnitude;
                // `kind` stays at its default, which the tests show to be `unsigned_integer`.
                return number;
            }
            // Magnitudes up to 2^63 fit a signed 64-bit integer once negated. Subtracting from 0
            // in unsigned arithmetic avoids signed overflow at the limit, where 2^63 becomes the
            // smallest int64. Zero is left out because an integer cannot keep the sign of `-0`.
            if (magnitude != 0 && magnitude <= std::uint64_t{1} << 63) {
                number.kind = JsonNumber::Kind::negative_integer;
                number.negative_value = static_cast<std::int64_t>(0 - magnitude);
                return number;
            }
        }
    }
    // Fractions, exponents, -0 and integers beyond 64 bits.
    number.kind = JsonNumber::Kind::floating_point;
    const auto parsed = std::from_chars(text_.data() + start, text_.data() + pos_, number.float_value);
    // `from_chars` uses this one code for too large and too small, so the sign of the exponent
    // decides: `1e400` is refused and `1e-400` becomes 0.0. The value is not written in this case
    // and must be set by hand.
    if (parsed.ec == std::errc::result_out_of_range) {
        if (!negative_exponent) return make_unexpected(error_here("number out of range"));
        number.float_value = negative ? -0.0 : 0.0;  // underflow
    }
    return number;
}

// Stops at the last letter without looking further, so the extra byte of `truex` is found by the
// following call.
JsonStatus JsonScanner::read_literal(std::string_view literal) {
    for (const char expected : literal) {
        if (pos_ >= text_.size()) return make_unexpected(error_here(std::string(eof_value)));
        if (text_[pos_] != expected) return make_unexpected(error_at_next("invalid literal"));
        ++pos_;
    }
    return {};
}

Result<bool, JsonError> JsonScanner::read_bool() {
    skip_white_space();
    if (pos_ < text_.size() && text_[pos_] == 't') {
        if (auto s = read_literal("true"); !s) return make_unexpected(std::move(s).error());
        return true;
    }
    if (pos_ < text_.size() && text_[pos_] == 'f') {
        if (auto s = read_literal("false"); !s) return make_unexpected(std::move(s).error());
        return false;
    }
    return make_unexpected(value_error());
}

JsonStatus JsonScanner::read_null() {
    skip_white_space();
    if (pos_ >= text_.size() || text_[pos_] != 'n') return make_unexpected(value_error());
    return read_literal("null");
}

// Recurses once per nesting level; the limit in `enter` also bounds the stack used here.
JsonStatus JsonScanner::skip_value() {
    std::string scratch;
    switch (peek()) {
        case JsonToken::object: {
            if (auto s = begin_object(); !s) return s;
            while (true) {
                auto more = next_key(scratch);
                if (!more) return make_unexpected(std::move(more).error());
                if (!*more) return {};
                if (auto s = skip_value(); !s) return s;
            }
        }
        case JsonToken::array: {
            if (auto s = begin_array(); !s) return s;
            while (true) {
                auto more = next_element();
                if (!more) return make_unexpected(std::move(more).error());
                if (!*more) return {};
                if (auto s = skip_value(); !s) return s;
            }
        }
        case JsonToken::string:
            return skip_string();
        case JsonToken::number: {
            auto number = read_number();
            if (!number) return make_unexpected(std::move(number).error());
            return {};
        }
        case JsonToken::boolean: {
            auto value = read_bool();
            if (!value) return make_unexpected(std::move(value).error());
            return {};
        }
        case JsonToken::null:
            return read_null();
        case JsonToken::end:
        case JsonToken::invalid:
            break;
    }
    // Reached when no value starts here: either the text has ended or the byte fits no token.
    return make_unexpected(value_error());
}

Result<std::string, JsonError> JsonScanner::describe_value() {
    switch (peek()) {
        case JsonToken::object:
            // `depth_` and `first_` are not updated, so reading cannot go on inside the container
            // after this. Consuming the bracket puts it into the column of the type error: ` [1]`
            // gives column 2.
            ++pos_;
            return std::string(found_map);
        case JsonToken::array:
            ++pos_;
            return std::string(found_sequence);
        case JsonToken::string: {
            std::string text;
            // A malformed scalar returns its own syntax error, which takes precedence over the
            // type mismatch the caller was about to report.
            if (auto s = read_string(text); !s) return make_unexpected(std::move(s).error());
            return describe_string(text);
        }
        case JsonToken::number: {
            auto number = read_number();
            if (!number) return make_unexpected(std::move(number).error());
            return describe_json_number(*number);
        }
        case JsonToken::boolean: {
            auto value = read_bool();
            if (!value) return make_unexpected(std::move(value).error());
            return describe_bool(*value);
        }
        case JsonToken::null:
            if (auto s = read_null(); !s) return make_unexpected(std::move(s).error());
            return std::string(found_null);
        case JsonToken::end:
        case JsonToken::invalid:
            break;
    }
    return make_unexpected(value_error());
}

JsonStatus JsonScanner::finish() {
    skip_white_space();
    if (pos_ < text_.size()) return make_unexpected(error_at_next("trailing characters"));
    return {};
}

}  // namespace tarvek::core
