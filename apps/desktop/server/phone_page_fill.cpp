/*
 * Copies the page template in one forward pass and puts escaped values in place of its
 * placeholders. fill_phone_page looks for each "{{" and passes a known placeholder's value through
 * escape_script_string. It searches the template and not its own output, which is why inserted
 * text is not filled again.
 */
#include "apps/desktop/server/phone_page_fill.h"

#include <array>
#include <cstdio>

namespace tarvek::app {
namespace {

void append_unicode_escape(std::string& out, unsigned code) {
    // A backslash, "u", four digits and the terminator take 7 bytes; the largest code passed in is
    // 0x2029.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", code);
    out += buffer;
}

}  // namespace

std::string escape_script_string(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, since with a signed char the bytes of accented letters would be negative and
        // count as below 0x20.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\'' || c == '<' || c == '>' || c == '&' || c < 0x20) {
            append_unicode_escape(out, c);
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            // U+2028 and U+2029 end a line inside older script engines' string literals.
            append_unicode_escape(out, 0x2000u + static_cast<unsigned char>(text[i + 2]) - 0x80u);
            // E2 80 A8 gave 0x2000 + 0xA8 - 0x80 = 0x2028. Its last two bytes are passed here, the
            // first by the loop.
            i += 2;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::string fill_phone_page(std::string_view page_template, const PhonePageValues& values) {
    const std::array<std::pair<std::string_view, std::string_view>, 4> placeholders = {{
        {"{{SESSION_ID}}", values.session_id},
        {"{{SESSION_MODE}}", values.mode},
        {"{{PAIRED_DEVICE_NAME}}", values.paired_device_name},
        {"{{SCRIPT_NONCE}}", values.script_nonce},
    }};
    std::string page;
    page.reserve(page_template.size() + 256);
    std::size_t pos = 0;
    while (pos < page_template.size()) {
        const std::size_t open = page_template.find("{{", pos);
        if (open == std::string_view::npos) break;
        page.append(page_template.substr(pos, open - pos));
        pos = open;
        bool filled = false;
        for (const auto& [placeholder, value] : placeholders) {
            if (page_template.substr(open).starts_with(placeholder)) {
                page += escape_script_string(value);
                pos = open + placeholder.size();
                filled = true;
                break;
            }
        }
        // Only one brace is passed, so in "{{{SESSION_ID}}" the placeholder is found one character
        // further on.
        if (!filled) {
            page.push_back('{');
            pos = open + 1;
        }
    }
    // Copies what follows the last "{{"; at the very end substr gives an empty view.
    page.append(page_template.substr(pos));
    return page;
}

}  // namespace tarvek::app
