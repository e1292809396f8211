#pragma once
// The line rules of a plain-text export: separators, section headers, "Key: value" lines, and the
// comment or note text that takes every line after its key.

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/importers/kaspersky/kaspersky_entry.h"

namespace tarvek::core {

// The value still taking lines: a comment or a note text runs from its key line to the separator.
enum class KasperskyOpenValue { none, comment, note_text };

// What the reader carries from one line to the next.
struct KasperskyTextState {
    KasperskySection section = KasperskySection::none;
    KasperskyEntry entry;
    KasperskyOpenValue open = KasperskyOpenValue::none;
};

// The section a whole (trimmed) line names, with only A-Z folded; nothing for any other line.
std::optional<KasperskySection> kaspersky_section_header(std::string_view line);

// Applies one line, as written without its line break, to the state. Returns true when the line is
// a separator, so the gathered entry must be closed and handed over.
bool read_kaspersky_line(std::string_view line, KasperskyTextState& state);

// Ends the open comment or note text: its ends trimmed, and a comment's TOTP secret taken from it
// when the entry has none. Call before each hand-over.
void close_kaspersky_value(KasperskyTextState& state);

// Calls visit with each line of the text as written, without its line break (an LF, and a CR right
// before it). An empty piece after a final LF is no line.
template <class Visit>
void for_each_kaspersky_line(std::string_view text, Visit&& visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        std::string_view line = text.substr(start, stop - start);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        visit(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

}  // namespace tarvek::core
