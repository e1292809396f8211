#include "core/json/json_readers.h"

namespace tarvek::core {

JsonError TextReader::type_error(std::string_view expected) {
    auto found = scanner_.describe_value();
    if (!found) return std::move(found).error();
    return scanner_.error_here(invalid_type_message(*found, expected));
}

}  // namespace tarvek::core
