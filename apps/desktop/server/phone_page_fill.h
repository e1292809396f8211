#pragma once
// Filling the phone page's three placeholders, each inside a double-quoted string of its script.

#include <string>
#include <string_view>

namespace tarvek::app {

struct PhonePageValues {
    std::string_view session_id;
    std::string_view mode;
    std::string_view paired_device_name;
};

// The text as the body of a double-quoted script string: "\" and the quotation mark get a backslash;
// the apostrophe, "<", ">", "&", characters below U+0020, U+2028 and U+2029 become \uXXXX. The script
// reads back exactly the text, and no value can close the string or the script element.
std::string escape_script_string(std::string_view text);

// One pass over the template: each "{{SESSION_ID}}", "{{SESSION_MODE}}" and "{{PAIRED_DEVICE_NAME}}"
// of the template is replaced by its escaped value; a value that itself holds a placeholder's text
// is never filled again.
std::string fill_phone_page(std::string_view page_template, const PhonePageValues& values);

}  // namespace tarvek::app
