#include "core/json/json_readers.h"

#include <vector>

#include "core/secret_buffer.h"

namespace tarvek::core {

JsonError TextReader::type_error(std::string_view expected) {
    auto found = scanner_.describe_value();
    if (!found) return std::move(found).error();
    return scanner_.error_here(invalid_type_message(*found, expected));
}

void wipe_json_strings(nlohmann::json& value) noexcept {
    // A walk with a stack of its own: a deep value must not exhaust the thread's stack.
    std::vector<nlohmann::json*> pending;
    try {
        pending.push_back(&value);
        while (!pending.empty()) {
            nlohmann::json* next = pending.back();
            pending.pop_back();
            if (next->is_string()) {
                auto& text = next->get_ref<nlohmann::json::string_t&>();
                wipe_secret(text.data(), text.size());
            } else if (next->is_structured()) {
                for (auto& element : *next) pending.push_back(&element);
            }
        }
    } catch (const std::bad_alloc&) {
        // No room left for the walk: what it reached is wiped, the rest is freed as it is.
    }
}

}  // namespace tarvek::core
