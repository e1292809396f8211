#include "core/importers/kaspersky/csv_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/text/utf8.h"

namespace tarvek::core {

namespace {

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

// The scans below look at a block of bytes at a time through masks: bit i stands for byte i of the block.
#if defined(__SSE2__)
constexpr std::size_t block = 16;

std::uint32_t bytes_equal(const char* bytes, char c) {
    const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(loaded, _mm_set1_epi8(c))));
}
#else
constexpr std::size_t block = 8;

constexpr std::uint64_t every_byte(unsigned char c) { return 0x0101010101010101u * c; }

std::uint32_t bytes_equal(const char* bytes, char c) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    const std::uint64_t x = word ^ every_byte(static_cast<unsigned char>(c));
    const std::uint64_t nonzero = ((x & every_byte(0x7F)) + every_byte(0x7F)) | x;
    const std::uint64_t flags = (~nonzero & every_byte(0x80)) >> 7;  // bit 8i for byte i
    return static_cast<std::uint32_t>((flags * 0x0102040810204080u) >> 56);
}
#endif

constexpr std::uint32_t whole_block = (std::uint32_t{1} << block) - 1;

// Bit i becomes the parity of bits 0 to i.
std::uint32_t prefix_parity(std::uint32_t bits) {
    for (std::size_t shift = 1; shift < block; shift *= 2) bits ^= bits << shift;
    return bits & whole_block;
}

// Few bits are set: one step per bit.
std::size_t count_bits(std::uint32_t bits) {
    std::size_t count = 0;
    for (; bits != 0; bits &= bits - 1) ++count;
    return count;
}

}  // namespace

std::size_t csv_record_estimate(std::string_view text) {
    // A bound on the room reserved ahead: beyond it the items grow as they come.
    constexpr std::size_t most = std::size_t{1} << 18;
    std::size_t lines = 1;
    bool quoted = false;  // whether the bytes so far leave a quote open
    std::size_t pos = 0;
    for (; pos + block <= text.size(); pos += block) {
        const std::uint32_t quotes = bytes_equal(text.data() + pos, '"');
        const std::uint32_t ends = bytes_equal(text.data() + pos, '\n');
        if ((quotes | ends) == 0) continue;
        // Bit i: whether byte i ends inside quotes.
        const std::uint32_t inside = prefix_parity(quotes) ^ (quoted ? whole_block : 0);
        lines += count_bits(ends & ~inside);
        quoted = (inside >> (block - 1)) != 0;
    }
    for (; pos < text.size(); ++pos) {
        quoted ^= text[pos] == '"';
        lines += !quoted && text[pos] == '\n';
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
    for (; pos + block <= text_.size(); pos += block) {
        const char* bytes = text_.data() + pos;
        const std::uint32_t stops = bytes_equal(bytes, ',') | bytes_equal(bytes, '\r') | bytes_equal(bytes, '\n');
        if (stops != 0) return pos + static_cast<std::size_t>(std::countr_zero(stops));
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
    const std::size_t record_start = pos_;
    while (true) {
        const std::size_t buffer = buffered_.size();
        if (buffer == buffers_.size()) buffers_.emplace_back();
        bool buffered = false;
        const std::string_view field = read_field(buffers_[buffer], buffered);
        if (buffered) buffered_.emplace_back(fields.size(), buffer);
        fields.push_back(field);
        if (at_record_end()) break;
        ++pos_;  // the comma; one at the very end leaves an empty last field
    }
    const std::string_view record = text_.substr(record_start, pos_ - record_start);
    skip_record_end();
    // Growing buffers_ may have moved the strings of earlier fields.
    for (const auto& [field, buffer] : buffered_) fields[field] = buffers_[buffer];
    // Fields are the record's text cut (and quotes dropped) at ASCII bytes only, so a valid record has
    // valid fields; an invalid one may still have them (halves of a character joined around a quote).
    bool valid = is_valid_utf8(record);
    if (!valid) valid = std::all_of(fields.begin(), fields.end(), [](std::string_view f) { return is_valid_utf8(f); });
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
