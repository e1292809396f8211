#pragma once
// A small CSV reader for exports: comma-separated fields, RFC 4180 quotes ("" inside stands for one),
// records ending at CR, LF or CRLF, records of any length. Nothing is trimmed.

#include <cstddef>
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

private:
    void read_quoted(std::string& field);
    void read_unquoted(std::string& field);
    bool at_record_end() const;
    void skip_record_end();

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace tarvek::core
