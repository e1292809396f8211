/*
 * Builds a passphrase by drawing words, and optionally a number and a symbol, from one
 * RandomSource through uniform_index. The word list is cut once from the embedded text into views
 * and kept in a function-local static that later calls reuse. The order of the draws matters,
 * since a given sequence of source bytes must lead to the same text.
 */
#include "core/crypto/generator/passphrase.h"

#include <algorithm>

#include "core/crypto/generator/uniform_index.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"

namespace tarvek::embedded {
extern const std::string_view portuguese_words;  // CRLF-separated, built from portuguese_words.txt
}

namespace tarvek::core {

namespace {

constexpr std::string_view kSymbols = "!@#$%&*+-=";

// The views point into `text`, which must outlive them. A final line feed adds no empty last line,
// but empty lines in between are kept.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t line_feed = text.find('\n', start);
        std::string_view line = text.substr(start, line_feed == std::string_view::npos ? text.npos : line_feed - start);
        if (line_feed != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = line_feed == std::string_view::npos ? text.size() : line_feed + 1;
    }
    return lines;
}

// When the first character cannot be decoded, one byte is taken instead, or none for an empty
// word.
void append_capitalized(std::string& out, std::string_view word) {
    std::size_t first_end = 0;
    if (!decode_utf8_at(word, first_end)) first_end = std::min<std::size_t>(1, word.size());
    out += to_upper_full(word.substr(0, first_end));
    out += word.substr(first_end);
}

}  // namespace

const std::vector<std::string_view>& passphrase_words() {
    static const std::vector<std::string_view> words = split_lines(embedded::portuguese_words);
    return words;
}

std::string build_passphrase(const PassphraseOptions& options) { return build_passphrase(options, system_random()); }

std::string build_passphrase(const PassphraseOptions& options, RandomSource& source) {
    const auto& words = passphrase_words();
    const std::uint64_t count = std::max<std::uint64_t>(options.word_count, 2);
    std::string out;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (i > 0) out += options.separator;
        const std::string_view word = words[uniform_index(source, words.size())];
        if (options.capitalize) {
            append_capitalized(out, word);
        } else {
            out += word;
        }
    }
    if (options.include_number) {
        out += options.separator;
        // Indexes 0 to 88 become 10 to 98, so the number has two digits.
        out += std::to_string(uniform_index(source, 89) + 10);
    }
    if (options.include_symbol) out += kSymbols[uniform_index(source, kSymbols.size())];
    return out;
}

}  // namespace tarvek::core
