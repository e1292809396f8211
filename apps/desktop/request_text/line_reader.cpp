/*
 * Cuts the bytes of a file descriptor into lines and passes them to a sink in order. A line that
 * lies within one read goes straight out, while one that spans reads gathers in a pending buffer
 * first. A size or memory failure is held as state until the line feed, so the sink gets one
 * report for that line and the next one starts afresh.
 */
#include "apps/desktop/request_text/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace tarvek::request_text {

namespace {
constexpr std::size_t read_size = std::size_t{1} << 20;
}

void LineSplitter::take(std::string_view part) {
    if (state_ != State::reading || part.empty()) return;
    // With a limit of 8, up to 9 bytes may gather. Whether the ninth is a carriage return is known
    // only when the line ends, so end_line measures again.
    if (pending_.size() + part.size() > limit_ + 1) {  // + 1: room for a carriage return before the line feed
        state_ = State::too_long;
        pending_ = core::SecretBuffer();
        return;
    }
    try {
        pending_.append(part);
    } catch (const std::bad_alloc&) {
        state_ = State::out_of_memory;
        pending_ = core::SecretBuffer();
    }
}

void LineSplitter::end_line(std::string_view last_part, const LineSink& sink) {
    InputLine line;
    if (state_ == State::reading && pending_.empty()) {
        // The common case: the whole line sits in one read.
        if (!last_part.empty() && last_part.back() == '\r') last_part.remove_suffix(1);
        if (last_part.size() > limit_) {
            state_ = State::too_long;
        } else {
            try {
                line.text.append(last_part);
            } catch (const std::bad_alloc&) {
                state_ = State::out_of_memory;
            }
        }
    } else {
        // After an earlier failure take ignores this part, and the line still ends in one report.
        take(last_part);
        if (state_ == State::reading) {
            if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
            if (pending_.size() > limit_) state_ = State::too_long;
            line.text = std::move(pending_);
        }
        pending_ = core::SecretBuffer();
    }
    if (state_ == State::too_long) line = {InputLine::Kind::too_long, {}};
    if (state_ == State::out_of_memory) line = {InputLine::Kind::out_of_memory, {}};
    state_ = State::reading;
    sink(std::move(line));
}

void LineSplitter::feed(std::string_view bytes, const LineSink& sink) {
    while (!bytes.empty()) {
        const void* found = std::memchr(bytes.data(), '\n', bytes.size());
        if (found == nullptr) {
            take(bytes);
            return;
        }
        const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
        end_line(bytes.substr(0, length), sink);
        bytes.remove_prefix(length + 1);
    }
}

void LineSplitter::finish(const LineSink& sink) {
    // After a final line feed nothing is pending, so "a\n" gives one line and no empty second one.
    // A failed state still has its report to give.
    if (state_ == State::reading && pending_.empty()) return;
    end_line({}, sink);
}

void read_lines(int fd, std::size_t limit, const LineSink& sink) {
    LineSplitter splitter(limit);
    core::SecretBuffer buffer;
    buffer.resize(read_size);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        // The end of the input and a read error both stop the loop; finish then hands on what was
        // pending.
        if (got <= 0) break;
        splitter.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)), sink);
        // The lines are handed on: none of their bytes stays behind for a later read to leave over.
        core::wipe_secret(buffer.data(), static_cast<std::size_t>(got));
    }
    splitter.finish(sink);
}

}  // namespace tarvek::request_text
