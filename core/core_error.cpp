/*
 * Builds CoreError values and turns them into the Portuguese text shown to the user. Each maker
 * sets a kind and fills the fields which that kind uses, leaving the others empty; core_error_text
 * switches on the kind and reads those same fields, so a maker and its case have to change
 * together. One kind, changed_elsewhere, has two makers, and an empty cause tells their results
 * apart.
 */
#include "core/core_error.h"

#include <cstring>
#include <utility>

namespace tarvek::core {

// Designated initializers must follow declaration order, so reordering CoreError's fields means
// reordering every maker here.
CoreError encryption_failed(std::string cause) {
    return {.kind = CoreErrorKind::encryption_failed, .cause = std::move(cause), .io = {}, .json = {}, .file = {}};
}
// Takes no cause: a wrong password and a damaged file give the same value, and the text names
// both.
CoreError decryption_failed() { return {.kind = CoreErrorKind::decryption_failed, .cause = {}, .io = {}, .json = {}, .file = {}}; }
CoreError key_derivation_error(std::string cause) {
    return {.kind = CoreErrorKind::key_derivation, .cause = std::move(cause), .io = {}, .json = {}, .file = {}};
}
// os_code must not be 0, which io_error_cause reads as "use the description", here empty.
CoreError io_error_from_errno(int os_code) {
    return {.kind = CoreErrorKind::io, .cause = {}, .io = {.os_code = os_code, .description = {}}, .json = {}, .file = {}};
}
CoreError io_error(std::string message) {
    return {.kind = CoreErrorKind::io, .cause = {}, .io = {.os_code = 0, .description = std::move(message)}, .json = {}, .file = {}};
}
CoreError serialization_error(JsonError error) {
    return {.kind = CoreErrorKind::serialization, .cause = {}, .io = {}, .json = std::move(error), .file = {}};
}
CoreError totp_error(std::string cause) {
    return {.kind = CoreErrorKind::totp, .cause = std::move(cause), .io = {}, .json = {}, .file = {}};
}
CoreError import_error(std::string cause) {
    return {.kind = CoreErrorKind::import, .cause = std::move(cause), .io = {}, .json = {}, .file = {}};
}
// Takes the whole IoError, so a system code and a message of the library's own both reach the
// text.
CoreError backup_failed_error(IoError cause) {
    return {.kind = CoreErrorKind::backup_failed, .cause = {}, .io = std::move(cause), .json = {}, .file = {}};
}

// conflict_file must not be empty: it is stored as the cause, and an empty cause selects the text
// for changes that could not be written.
CoreError changed_elsewhere_error(std::string conflict_file, std::string vault_file) {
    return {.kind = CoreErrorKind::changed_elsewhere, .cause = std::move(conflict_file), .io = {}, .json = {},
            .file = std::move(vault_file)};
}
// Leaves cause empty on purpose, as the mark that no conflict file exists; the reason travels in
// io.
CoreError changed_elsewhere_unsaved(IoError cause) {
    return {.kind = CoreErrorKind::changed_elsewhere, .cause = {}, .io = std::move(cause), .json = {}, .file = {}};
}

std::string io_error_cause(const IoError& io) {
    if (io.os_code == 0) return io.description;
    // strerror_r's GNU form returns the message; the buffer is only used for unknown codes.
    char buffer[256];
    // The returned pointer may lead into buffer or to a text elsewhere, so it is copied into a
    // string before buffer goes out of scope. ENOENT, for example, ends in " (os error 2)".
    const char* message = strerror_r(io.os_code, buffer, sizeof buffer);
    return std::string(message) + " (os error " + std::to_string(io.os_code) + ")";
}

std::string core_error_text(const CoreError& error) {
    switch (error.kind) {
        case CoreErrorKind::encryption_failed: return "Criptografia falhou: " + error.cause;
        case CoreErrorKind::decryption_failed:
            return "Descriptografia falhou: senha mestra incorreta ou arquivo corrompido";
        case CoreErrorKind::key_derivation: return "Erro de derivação de chave: " + error.cause;
        case CoreErrorKind::io: return "Erro de I/O de arquivo: " + io_error_cause(error.io);
        case CoreErrorKind::serialization:
            return "Erro de serialização/deserialização: " + json_error_text(error.json);
        case CoreErrorKind::totp: return "Erro no TOTP: " + error.cause;
        case CoreErrorKind::import: return "Erro de importação: " + error.cause;
        case CoreErrorKind::backup_failed:
            return "Não foi possível criar a cópia de segurança do cofre existente; ele não foi substituído. "
                   "Erro de I/O de arquivo: " + io_error_cause(error.io);
        // Both outcomes open with the same sentence, then part on whether a conflict file was
        // written.
        case CoreErrorKind::changed_elsewhere: {
            const std::string refused =
                "O arquivo do cofre foi alterado fora desta sessão depois que o cofre foi aberto, por isso não foi "
                "substituído";
            // No conflict file: the open vault holds the sole copy of this session's changes that
            // the text can point to, so it warns against locking before a new save.
            if (error.cause.empty())
                return refused + ", e as alterações desta sessão não puderam ser gravadas à parte (Erro de I/O de "
                                 "arquivo: " + io_error_cause(error.io) +
                       "). Elas continuam no cofre aberto: libere espaço no disco ou corrija esse erro e salve de "
                       "novo, sem bloquear o cofre antes disso.";
            return refused + ". As alterações desta sessão estão em " + error.cause +
                   ", que abre com a senha mestra desta sessão. Para carregar o arquivo como está agora, bloqueie e "
                   "desbloqueie o cofre; as alterações desta sessão ficam só naquele arquivo. Para ficar com elas, "
                   "feche o programa e ponha aquele arquivo no lugar de " + error.file + ", como explica o README.";
        }
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above. With
    // no default label, a compiler can warn when a new kind has no case.
    return {};
}

}  // namespace tarvek::core
