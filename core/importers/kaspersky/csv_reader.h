#pragma once
// A small CSV reader for exports: comma-separated fields, RFC 4180 quotes ("" inside stands for one),
// records ending at CR, LF or CRLF, records of any length. Nothing is trimmed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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
    // The quoted field starting at pos whose first inner quote, at `quote`, is doubled or followed by
    // text before the separator: built in field. Returns where the field ends.
    std::size_t read_built_field(std::size_t pos, std::size_t quote, std::string& field);

    std::string_view text_;
    std::size_t pos_ = 0;
    std::uint32_t high_ = 0;  // non-zero once the scans of this record met a non-ASCII byte
    std::vector<std::string> buffers_;       // the fields built, one buffer each
    std::vector<std::size_t> built_fields_;  // which field of the last record each buffer holds
    std::vector<std::string_view> views_;
};

}  // namespace tarvek::core
