/*
 * Loads and stores the biometric slot as JSON text in a single file. Reading passes through stages
 * with a failure value each: nothing found at the path is missing, a failed read or text that is
 * not UTF-8 is unreadable, and text that from_json refuses is invalid. Writing hands the slot's
 * JSON to the atomic file writer.
 */
#include "apps/desktop/lib/slot_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/atomic_file.h"
#include "core/text/utf8.h"

namespace tarvek::app {

namespace {

// The whole file, or nothing when opening or any read fails (a folder at the path included).
std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        // A folder can be opened read-only on Linux; it is the read that fails, with EISDIR, and
        // ends up here.
        if (count < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (count == 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return text;
}

}  // namespace

core::Result<BiometricSlot, SlotReadFailure> read_biometric_slot(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // A status call that fails for another reason, such as a parent folder that may not be
    // searched, also counts as missing.
    if (error || !std::filesystem::exists(status)) return core::make_unexpected(SlotReadFailure::missing);

    const auto text = read_whole_file(path);
    if (!text || !core::is_valid_utf8(*text)) return core::make_unexpected(SlotReadFailure::unreadable);

    auto slot = BiometricSlot::from_json(*text);
    if (!slot) return core::make_unexpected(SlotReadFailure::invalid);
    return std::move(slot).value();
}

core::CoreResult<void> write_biometric_slot(const std::filesystem::path& path, const BiometricSlot& slot) {
    return core::write_file_atomically(path, slot.to_json());
}

}  // namespace tarvek::app
