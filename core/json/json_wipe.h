#pragma once
// A parsed nlohmann value may hold a password or a whole vault, and freeing it frees its strings
// unwiped: these wipe every string in it first.

#include <nlohmann/json.hpp>

namespace tarvek::core {

// Zeros every string value in `value`, nested ones included (keys are field names and stay).
void wipe_json_strings(nlohmann::json& value) noexcept;

// Wipes the strings of a value when it goes out of scope; declare it right after the value.
class WipeJsonStrings {
public:
    explicit WipeJsonStrings(nlohmann::json& value) : value_(value) {}
    WipeJsonStrings(const WipeJsonStrings&) = delete;
    WipeJsonStrings& operator=(const WipeJsonStrings&) = delete;
    ~WipeJsonStrings() { wipe_json_strings(value_); }

private:
    nlohmann::json& value_;
};

}  // namespace tarvek::core
