#pragma once
// The failure value of the model's readers and of the option readers.

#include <cstddef>
#include <optional>
#include <string>

namespace tarvek::core {

struct TextPosition {
    std::size_t line = 0;    // counted from 1
    std::size_t column = 0;  // bytes into the line; 0 before its first byte
};

struct JsonError {
    std::string message;
    std::optional<TextPosition> position;  // set only by readers of JSON text
};

// The message, followed by " at line {} column {}" when the error has a position.
inline std::string json_error_text(const JsonError& error) {
    if (!error.position) return error.message;
    return error.message + " at line " + std::to_string(error.position->line) + " column " +
           std::to_string(error.position->column);
}

}  // namespace tarvek::core
