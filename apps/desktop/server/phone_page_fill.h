#pragma once
// Filling the phone page's placeholders: three inside double-quoted strings of its script, and the
// nonce its content policy gives the inline script and style.

#include <string>
#include <string_view>

namespace tarvek::app {

struct PhonePageValues {
    std::string_view session_id;
    std::string_view mode;
    std::string_view paired_device_name;
    std::string_view script_nonce;  // Base64 only, so it needs no escaping in its attribute either
};

// The text as the body of a double-quoted script string: "\" and the quotation mark get a backslash;
// the apostrophe, "<", ">", "&", characters below U+0020, U+2028 and U+2029 become \uXXXX. The script
// reads back exactly the text, and no value can close the string or the script element.
std::string escape_script_string(std::string_view text);

// One pass over the template: each "{{SESSION_ID}}", "{{SESSION_MODE}}", "{{PAIRED_DEVICE_NAME}}" and
// "{{SCRIPT_NONCE}}" of the template is replaced by its escaped value; a value that itself holds a placeholder's text
// is never filled again.
std::string fill_phone_page(std::string_view page_template, const PhonePageValues& values);

}  // namespace tarvek::app
