#pragma once
// The line rules of a plain-text export: separators, section headers and "Key: value" lines.

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/importers/kaspersky/kaspersky_entry.h"
#include "core/text/unicode.h"

namespace tarvek::core {

// The section a whole (trimmed) line names, with only A-Z folded; nothing for any other line.
std::optional<KasperskySection> kaspersky_section_header(std::string_view line);

// Stores the value of a line that begins with a known key; returns whether a key matched.
bool apply_kaspersky_key_line(std::string_view line, KasperskyEntry& entry);

// Applies one trimmed line to the section and the entry. Returns true when the line is a
// separator, so the gathered entry must be handed over.
bool read_kaspersky_line(std::string_view line, KasperskySection& section, KasperskyEntry& entry);

// Calls visit with each line of the text, split at LF and trimmed of White_Space (which takes a CR
// before the LF too). An empty piece after a final LF is no line.
template <class Visit>
void for_each_kaspersky_line(std::string_view text, Visit&& visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        visit(trim_white_space(text.substr(start, stop - start)));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

}  // namespace tarvek::core
