#pragma once
// CoreError: the one error type of the vault library's security and tools.

#include <string>
#include <variant>

#include "core/json/json_error.h"
#include "core/result.h"

namespace tarvek::core {

// An I/O failure: either an operating-system error code or a message of the library's own.
struct IoError {
    int os_code = 0;          // errno; 0 when the library made the error itself
    std::string description;  // the message when os_code is 0
};

enum class CoreErrorKind {
    encryption_failed,
    decryption_failed,
    key_derivation,
    io,
    serialization,
    totp,
    import,
    backup_failed,      // a save that requires the backup of the old file could not make it
    changed_elsewhere,  // the file was changed by another writer; the save went to a conflict file beside it
};

// No default kind: every error is made by one of the functions below, which names it.
struct CoreError {
    CoreErrorKind kind;
    std::string cause;   // encryption_failed, key_derivation, totp, import; changed_elsewhere: the conflict file
    IoError io;          // io, backup_failed; changed_elsewhere: why no conflict file could be written
    JsonError json;      // serialization
    std::string file;    // changed_elsewhere: the vault file that was not replaced
};

template <class T>
using CoreResult = Result<T, CoreError>;

CoreError encryption_failed(std::string cause);
CoreError decryption_failed();
CoreError key_derivation_error(std::string cause);
CoreError io_error_from_errno(int os_code);
CoreError io_error(std::string message);
CoreError serialization_error(JsonError error);
CoreError totp_error(std::string cause);
CoreError import_error(std::string cause);
CoreError backup_failed_error(IoError cause);
CoreError changed_elsewhere_error(std::string conflict_file, std::string vault_file);
CoreError changed_elsewhere_unsaved(IoError cause);

// The Portuguese display text: a fixed text, or a fixed prefix and the cause.
// An OS error's cause is the system message followed by " (os error N)".
std::string core_error_text(const CoreError& error);

// An I/O failure's cause alone: the system message and " (os error N)", or the library's own message.
std::string io_error_cause(const IoError& io);

}  // namespace tarvek::core
