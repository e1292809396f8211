#pragma once
// A small CSV reader for exports: comma-separated fields, RFC 4180 quotes ("" inside stands for one),
// records ending at CR, LF or CRLF, records of any length. Nothing is trimmed.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvek::core {

enum class CsvRead {
    record,      // fields hold the next record
    unreadable,  // the next record was consumed but is not valid UTF-8; fields are unspecified
    end,         // no record is left
};

// About how many records the text holds (line ends outside quotes, plus one, at most 262,144): enough
// to reserve room for the items of an export once instead of growing it record by record.
std::size_t csv_record_estimate(std::string_view text);

class CsvReader {
public:
    explicit CsvReader(std::string_view text) : text_(text) {}

    // Reads the next record into fields, reusing its strings. An empty line is no record.
    // Lenient by design: an unterminated quote runs to the end of the text, and a quote inside an
    // unquoted field (or after a closing quote) is kept as a literal character.
    CsvRead next(std::vector<std::string>& fields);

    // The same record as views: into the text where a field is a plain slice of it, else into this
    // reader's own buffers. The views stay valid until the next call.
    CsvRead next(std::vector<std::string_view>& fields);

private:
    // The field starting at pos_, as a view into the text, or (for a quoted field with "" inside or
    // text after its closing quote) built in buffer.
    std::string_view read_field(std::string& buffer, bool& buffered);
    void read_quoted_rest(std::string& field);
    std::size_t unquoted_end(std::size_t from) const;
    bool at_record_end() const;
    void skip_record_end();

    std::string_view text_;
    std::size_t pos_ = 0;
    std::vector<std::string> buffers_;
    std::vector<std::pair<std::size_t, std::size_t>> buffered_;  // (field, buffer) of the last record
    std::vector<std::string_view> views_;
};

}  // namespace tarvek::core
