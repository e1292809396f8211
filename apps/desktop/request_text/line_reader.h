#pragma once
// Splits a byte stream into request lines, in large reads and without per-character stream calls.
// A line longer than the limit, or one that memory cannot hold, is reported as such and its bytes
// are dropped up to its line feed; reading goes on with the next line. A line may carry a password or
// a vault, so every byte read is held in secret buffers and wiped once handed on.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/secret_buffer.h"

namespace tarvek::request_text {

struct InputLine {
    enum class Kind { request, too_long, out_of_memory };
    Kind kind = Kind::request;
    core::SecretBuffer text;  // a request's bytes, without its line feed and a carriage return before it
};

using LineSink = std::function<void(InputLine)>;

class LineSplitter {
public:
    explicit LineSplitter(std::size_t limit) : limit_(limit) {}

    // Hands every line completed by `bytes` to `sink`.
    void feed(std::string_view bytes, const LineSink& sink);
    // The end of the input: a last line without its line feed still counts.
    void finish(const LineSink& sink);

private:
    enum class State { reading, too_long, out_of_memory };

    void take(std::string_view part);
    void end_line(std::string_view last_part, const LineSink& sink);

    std::size_t limit_;
    core::SecretBuffer pending_;  // the line so far, while it has no line feed yet
    State state_ = State::reading;
};

// Reads `fd` until its end (or a read error) and hands each line to `sink`.
void read_lines(int fd, std::size_t limit, const LineSink& sink);

}  // namespace tarvek::request_text
