/*
 * Loads and stores a biometric slot as JSON text, sorting read failures into missing, unreadable
 * and invalid, in that order.
 */
#include "apps/desktop/backend/slot_file.h"

#include <system_error>

#include "core/atomic_file.h"
#include "core/file_read.h"
#include "core/text/utf8.h"

namespace tarvek::backend {

core::Result<BiometricSlot, SlotReadFailure> read_biometric_slot(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // A status query that fails also counts as missing, for example when a parent folder may not
    // be searched.
    if (error || !std::filesystem::exists(status)) return core::make_unexpected(SlotReadFailure::missing);

    const auto text = core::read_whole_file(path);
    // Checked before parsing, so from_json receives only valid UTF-8.
    if (!text || !core::is_valid_utf8(*text)) return core::make_unexpected(SlotReadFailure::unreadable);

    auto slot = BiometricSlot::from_json(*text);
    if (!slot) return core::make_unexpected(SlotReadFailure::invalid);
    return std::move(slot).value();
}

core::CoreResult<void> write_biometric_slot(const std::filesystem::path& path, const BiometricSlot& slot) {
    return core::write_file_atomically(path, slot.to_json());
}

}  // namespace tarvek::backend
