#include "core/importers/kaspersky/csv_reader.h"

#include "core/text/utf8.h"

namespace tarvek::core {

namespace {

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

}  // namespace

std::size_t csv_record_estimate(std::string_view text) {
    // A bound on the room reserved ahead: beyond it the items grow as they come.
    constexpr std::size_t most = std::size_t{1} << 18;
    std::size_t lines = 1;
    bool quoted = false;
    for (const char c : text) {
        quoted ^= c == '"';
        lines += !quoted && c == '\n';
    }
    return lines < most ? lines : most;
}

bool CsvReader::at_record_end() const { return pos_ >= text_.size() || is_line_end(text_[pos_]); }

void CsvReader::skip_record_end() {
    if (pos_ >= text_.size()) return;
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') {
        pos_ += 2;
    } else {
        ++pos_;
    }
}

void CsvReader::read_quoted(std::string& field) {
    ++pos_;  // opening quote
    while (pos_ < text_.size()) {
        const std::size_t quote = text_.find('"', pos_);
        if (quote == std::string_view::npos) {
            field.append(text_.substr(pos_));
            pos_ = text_.size();
            return;
        }
        field.append(text_.substr(pos_, quote - pos_));
        pos_ = quote + 1;
        if (pos_ < text_.size() && text_[pos_] == '"') {
            field += '"';
            ++pos_;
        } else {
            read_unquoted(field);  // whatever follows the closing quote up to the separator is literal
            return;
        }
    }
}

void CsvReader::read_unquoted(std::string& field) {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ',' && !is_line_end(text_[pos_])) ++pos_;
    field.append(text_.substr(start, pos_ - start));
}

CsvRead CsvReader::next(std::vector<std::string>& fields) {
    // Blank lines are no records: otherwise each would become an empty entry.
    while (pos_ < text_.size() && is_line_end(text_[pos_])) skip_record_end();
    if (pos_ >= text_.size()) return CsvRead::end;

    std::size_t count = 0;
    bool valid = true;
    while (true) {
        if (count == fields.size()) fields.emplace_back();
        std::string& field = fields[count++];
        field.clear();
        if (pos_ < text_.size() && text_[pos_] == '"') {
            read_quoted(field);
        } else {
            read_unquoted(field);
        }
        valid = valid && is_valid_utf8(field);
        if (at_record_end()) break;
        ++pos_;  // the comma; one at the very end leaves an empty last field
    }
    skip_record_end();
    fields.resize(count);
    return valid ? CsvRead::record : CsvRead::unreadable;
}

}  // namespace tarvek::core
