#include "core/importers/kaspersky/csv_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/text/utf8.h"

namespace tarvek::core {

namespace {

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

constexpr std::uint64_t every_byte(unsigned char c) { return 0x0101010101010101u * c; }

// Bit 8i is set where byte i (in memory order) of word equals c; exact, no false hits.
std::uint64_t bytes_equal(std::uint64_t word, unsigned char c) {
    const std::uint64_t x = word ^ every_byte(c);
    const std::uint64_t nonzero = ((x & every_byte(0x7F)) + every_byte(0x7F)) | x;
    return (~nonzero & every_byte(0x80)) >> 7;
}

// Eight bytes of the text at pos, the first of them in the lowest byte.
std::uint64_t load_word(std::string_view text, std::size_t pos) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + pos, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

}  // namespace

std::size_t csv_record_estimate(std::string_view text) {
    // A bound on the room reserved ahead: beyond it the items grow as they come.
    constexpr std::size_t most = std::size_t{1} << 18;
    std::size_t lines = 1;
    // Eight bytes at a time: bit 8i of `inside` is whether byte i ends inside quotes, the running
    // parity of the quotes up to it.
    std::uint64_t quoted = 0;  // 1 when the bytes so far leave a quote open
    std::size_t pos = 0;
    for (; pos + 8 <= text.size(); pos += 8) {
        const std::uint64_t word = load_word(text, pos);
        const std::uint64_t quotes = bytes_equal(word, '"');
        const std::uint64_t ends = bytes_equal(word, '\n');
        if ((quotes | ends) == 0) continue;
        std::uint64_t inside = quotes;
        inside ^= inside << 8;
        inside ^= inside << 16;
        inside ^= inside << 32;
        inside ^= every_byte(static_cast<unsigned char>(quoted));
        // The flags are single bits at the bottom of each byte: a multiply sums them into the top byte.
        lines += static_cast<std::size_t>(((ends & ~inside) * every_byte(1)) >> 56);
        quoted = inside >> 56;
    }
    bool open = quoted != 0;
    for (; pos < text.size(); ++pos) {
        open ^= text[pos] == '"';
        lines += !open && text[pos] == '\n';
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

std::size_t CsvReader::unquoted_end(std::size_t from) const {
    std::size_t pos = from;
    for (; pos + 8 <= text_.size(); pos += 8) {
        const std::uint64_t word = load_word(text_, pos);
        const std::uint64_t stops = bytes_equal(word, ',') | bytes_equal(word, '\r') | bytes_equal(word, '\n');
        if (stops != 0) return pos + static_cast<std::size_t>(std::countr_zero(stops)) / 8;
    }
    while (pos < text_.size() && text_[pos] != ',' && !is_line_end(text_[pos])) ++pos;
    return pos;
}

void CsvReader::read_quoted_rest(std::string& field) {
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
            // Whatever follows the closing quote up to the separator is literal.
            const std::size_t end = unquoted_end(pos_);
            field.append(text_.substr(pos_, end - pos_));
            pos_ = end;
            return;
        }
    }
}

std::string_view CsvReader::read_field(std::string& buffer, bool& buffered) {
    const std::size_t start = pos_;
    if (pos_ >= text_.size() || text_[pos_] != '"') {
        pos_ = unquoted_end(pos_);
        return text_.substr(start, pos_ - start);
    }
    const std::size_t content = start + 1;  // after the opening quote
    const std::size_t quote = text_.find('"', content);
    if (quote == std::string_view::npos) {
        pos_ = text_.size();
        return text_.substr(content);
    }
    const std::string_view head = text_.substr(content, quote - content);
    pos_ = quote + 1;
    if (pos_ < text_.size() && text_[pos_] == '"') {
        buffered = true;
        buffer.assign(head);
        buffer += '"';
        ++pos_;
        read_quoted_rest(buffer);
        return buffer;
    }
    const std::size_t end = unquoted_end(pos_);
    if (end == pos_) return head;
    buffered = true;
    buffer.assign(head);
    buffer.append(text_.substr(pos_, end - pos_));
    pos_ = end;
    return buffer;
}

CsvRead CsvReader::next(std::vector<std::string_view>& fields) {
    // Blank lines are no records: otherwise each would become an empty entry.
    while (pos_ < text_.size() && is_line_end(text_[pos_])) skip_record_end();
    if (pos_ >= text_.size()) return CsvRead::end;

    fields.clear();
    buffered_.clear();
    bool valid = true;
    while (true) {
        const std::size_t buffer = buffered_.size();
        if (buffer == buffers_.size()) buffers_.emplace_back();
        bool buffered = false;
        const std::string_view field = read_field(buffers_[buffer], buffered);
        if (buffered) buffered_.emplace_back(fields.size(), buffer);
        fields.push_back(field);
        valid = valid && is_valid_utf8(field);
        if (at_record_end()) break;
        ++pos_;  // the comma; one at the very end leaves an empty last field
    }
    skip_record_end();
    // Growing buffers_ may have moved the strings of earlier fields.
    for (const auto& [field, buffer] : buffered_) fields[field] = buffers_[buffer];
    return valid ? CsvRead::record : CsvRead::unreadable;
}

CsvRead CsvReader::next(std::vector<std::string>& fields) {
    const CsvRead read = next(views_);
    if (read == CsvRead::end) return read;
    fields.resize(views_.size());
    for (std::size_t i = 0; i < views_.size(); ++i) fields[i].assign(views_[i]);
    return read;
}

}  // namespace tarvek::core
