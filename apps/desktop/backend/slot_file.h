#pragma once
// The paired phone's slot file "biometric_slot.json".

#include <filesystem>

#include "apps/desktop/backend/connect_records.h"
#include "core/core_error.h"
#include "core/result.h"

namespace tarvek::backend {

// Why a slot could not be read; the unlock route answers each differently.
enum class SlotReadFailure {
    missing,     // no file there (its attributes cannot be read)
    unreadable,  // opening or reading failed, or the text is not valid UTF-8
    invalid,     // the text fails the slot's reading rules
};

core::Result<BiometricSlot, SlotReadFailure> read_biometric_slot(const std::filesystem::path& path);

// Replaces the slot file whole, like the vault: a private temporary sibling (0600), flushed, then
// renamed over the file, so a reader never meets a half-written slot. Returns Io on failure.
core::CoreResult<void> write_biometric_slot(const std::filesystem::path& path, const BiometricSlot& slot);

}  // namespace tarvek::backend
