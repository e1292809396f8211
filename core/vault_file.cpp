#include "core/vault_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <variant>

#include "core/atomic_file.h"
#include "core/base64.h"
#include "core/file_identity.h"
#include "core/file_read.h"
#include "core/link_target.h"
#include "core/json/json_writer.h"
#include "core/models/vault_json.h"
#include "core/secret_buffer.h"
#include "core/crypto/aead.h"
#include "core/crypto/key_derivation.h"
#include "core/text/utf8.h"

namespace tarvek::core {
namespace {

bool path_exists(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Names tried past a second's own ("_2" to "_100"): more saves than that within one second are no user's.
constexpr unsigned max_numbered_names = 100;

// "{stem}.{kind}_{UTC %Y%m%d_%H%M%S}{_number when above 1}.bak" beside path.
std::filesystem::path stamped_sibling(const std::filesystem::path& path, std::string_view kind, const DateTime& now,
                                      unsigned number = 1) {
    std::string stem = path.stem().string();
    if (stem.empty() || !is_valid_utf8(stem)) stem = "vault";
    const CivilDateTime utc = to_civil(now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04lld%02u%02u_%02u%02u%02u", static_cast<long long>(utc.year), utc.month,
                  utc.day, utc.hour, utc.minute, utc.second);
    std::string name = stem + "." + std::string(kind) + "_" + stamp;
    if (number > 1) name.append("_").append(std::to_string(number));
    return path.parent_path() / (name + ".bak");
}

bool name_taken(const std::filesystem::path& name) {
    struct stat info {};
    return ::lstat(name.c_str(), &info) == 0 || errno != ENOENT;
}

// Which file at the vault's name a save may replace: any (an explicit replacement such as a new vault),
// none (the session knows of no file), or only the one the session last read or wrote.
struct AnyFile {};
struct NoFile {};
using MayReplace = std::variant<AnyFile, NoFile, FileIdentity>;

bool may_replace(const MayReplace& rule, const std::optional<FileIdentity>& found) {
    if (std::holds_alternative<AnyFile>(rule) || !found) return true;
    const auto* known = std::get_if<FileIdentity>(&rule);
    return known != nullptr && *known == *found;
}

// The name the file replaced is kept under: the backup of now's second; when a backup of that second
// exists already, none (best effort: that backup is the file as it stood before the second's first save)
// or the first free numbered one (required). Nothing: no backup for this save.
std::optional<std::filesystem::path> backup_name_for(const std::filesystem::path& path, const DateTime& now,
                                                     BackupRule rule) {
    const auto name = backup_path_for(path, now);
    if (!name_taken(name)) return name;
    if (rule == BackupRule::best_effort) return std::nullopt;
    for (unsigned number = 2; number <= max_numbered_names; ++number) {
        auto numbered = stamped_sibling(path, "backup", now, number);
        if (!name_taken(numbered)) return numbered;
    }
    return name;  // taken: the backup fails with EEXIST and the save with it
}

int os_code_of(const CoreError& error) { return error.io.os_code != 0 ? error.io.os_code : EIO; }

// A copy of the file at `from` under the backup name (mode 0600, never over another file). Returns 0 or
// the errno.
int copy_to_backup(const std::filesystem::path& from, const std::filesystem::path& backup) {
    const auto previous = read_whole_file(from);
    if (!previous) return EIO;
    auto copy = StagedFile::write(backup, *previous);
    if (!copy) return os_code_of(copy.error());
    if (auto placed = copy->put_if_free(backup); !placed && !copy->in_place()) return os_code_of(placed.error());
    return 0;
}

// The file at `from` (just swapped out of the vault's name) under the backup name: renamed where the two
// names share a file system, else copied and the original removed. Returns 0 or the errno; `from` stays
// on failure.
int keep_as_backup(const std::filesystem::path& from, const std::filesystem::path& backup) {
    const int code = rename_if_free(from, backup);
    if (code != EXDEV) return code;
    if (const int copied = copy_to_backup(from, backup); copied != 0) return copied;
    ::unlink(from.c_str());
    return 0;
}

// A plain private file of ours: it may go on as its own backup, keeping its owner and mode.
bool may_swap_out(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Writes the refused content beside path: over the session's own conflict file while that is still the
// file the session wrote, else under the first free conflict name for now ("_2", "_3"... within one
// second), so no other conflict file is ever replaced. Returns the refusal naming the file, or carrying the
// Io error that kept it from being written.
CoreError write_conflict_file(const std::filesystem::path& path, std::string_view text, const DateTime& now,
                              std::optional<ConflictFile>& conflict) {
    const auto refused = [&path](const std::filesystem::path& written) {
        return changed_elsewhere_error(sanitize_utf8(written.string()), sanitize_utf8(path.string()));
    };
    if (conflict) {
        if (const auto found = identity_at(conflict->path); found && *found == conflict->identity) {
            auto staged = StagedFile::write(conflict->path, text);
            if (!staged) return changed_elsewhere_unsaved(staged.error().io);
            auto replaced = staged->replace();
            if (!staged->in_place()) return changed_elsewhere_unsaved(replaced.error().io);
            conflict->identity = staged->identity();
            return refused(conflict->path);
        }
    }
    auto staged = StagedFile::write(stamped_sibling(path, "conflict", now), text);
    if (!staged) return changed_elsewhere_unsaved(staged.error().io);
    for (unsigned number = 1; number <= max_numbered_names; ++number) {
        const auto candidate = stamped_sibling(path, "conflict", now, number);
        auto placed = staged->put_if_free(candidate);
        if (!staged->in_place()) {
            if (placed.error().io.os_code == EEXIST) continue;
            return changed_elsewhere_unsaved(placed.error().io);
        }
        conflict = ConflictFile{.path = candidate, .identity = staged->identity()};
        return refused(candidate);
    }
    return changed_elsewhere_unsaved(IoError{.os_code = EEXIST, .description = {}});
}

// What a save must still do once its new file is staged and may go in.
struct Placing {
    const std::filesystem::path& path;    // the vault's name, beside which backups stand
    const std::filesystem::path& target;  // the file it leads to, which is replaced
    const DateTime& now;
    BackupRule backup;
    const MayReplace& rule;
};

// No file at the target: the new one goes in, unless another writer put one there meanwhile.
CoreResult<void> place_first(StagedFile& staged, const Placing& placing) {
    if (std::holds_alternative<AnyFile>(placing.rule)) return staged.replace();
    return staged.put_if_free(placing.target);
}

// The new file and the old one swap names in one step, so neither ever has two names; the old one then
// takes the backup name. When the file swapped out is not the one the session knows (another writer came
// in between the last check and the swap), the swap is undone and the save refused.
CoreResult<void> place_by_swap(StagedFile& staged, const Placing& placing, const std::filesystem::path& old) {
    const auto swapped = identity_at(old);
    const bool foreign = !swapped || !may_replace(placing.rule, *swapped);
    if (foreign && staged.swap_back(old)) return make_unexpected(changed_elsewhere_unsaved({}));
    // A foreign file that cannot be swapped back lives on as a backup (numbered if need be), never removed.
    const BackupRule rule = foreign ? BackupRule::required : placing.backup;
    if (const auto backup = backup_name_for(placing.path, placing.now, rule)) {
        if (const int code = keep_as_backup(old, *backup); code != 0) {
            if (rule == BackupRule::required) {
                if (!foreign && staged.swap_back(old))
                    return make_unexpected(backup_failed_error(IoError{.os_code = code, .description = {}}));
                // Neither named nor put back: the old file stays at the staged name rather than go.
            } else {
                ::unlink(old.c_str());
            }
        } else if (backup->parent_path() != placing.target.parent_path()) {
            if (auto flushed = flush_folder(backup->parent_path()); !flushed) return flushed;
        }
    } else {
        ::unlink(old.c_str());
    }
    return flush_folder(placing.target.parent_path());
}

// The old file cannot be swapped out of place: a copy of it becomes the backup, then the new file is
// renamed over it; a save that fails then removes the copy it made.
CoreResult<void> place_by_copy(StagedFile& staged, const Placing& placing) {
    std::optional<std::filesystem::path> copied;
    if (const auto backup = backup_name_for(placing.path, placing.now, placing.backup)) {
        if (const int code = copy_to_backup(placing.target, *backup); code == 0) {
            copied = *backup;
        } else if (placing.backup == BackupRule::required) {
            return make_unexpected(backup_failed_error(IoError{.os_code = code, .description = {}}));
        }
    }
    auto replaced = staged.replace();
    if (!replaced && !staged.in_place() && copied) ::unlink(copied->c_str());
    return replaced;
}

// The changed_elsewhere refusal the swap reports when another writer came in just before it.
bool refused_by_swap(const CoreError& error) {
    return error.kind == CoreErrorKind::changed_elsewhere && error.cause.empty() && error.io.os_code == 0;
}

// Creates missing folders, stages the new file, and puts it in place if the rule allows: with the old file
// kept as the backup, asked before staging and again just before the rename. `files` learns the file written
// as soon as it is in place, even when the folder's flush after it failed, and the conflict file written
// when the save was refused.
CoreResult<void> save(const std::filesystem::path& path, const EncryptedVaultEnvelope& envelope, const DateTime& now,
                      BackupRule backup, const MayReplace& rule, SessionFiles& files) {
    if (const auto folder = path.parent_path(); !folder.empty()) {
        if (auto created = create_private_directories(folder); !created)
            return make_unexpected(std::move(created).error());
    }
    // A link stays a link: its final target is the file replaced.
    const auto target = final_link_target(path);
    if (!target) return make_unexpected(std::move(target).error());
    std::string text;
    // One buffer of the file's size: the ciphertext's Base64 is most of it.
    reserve_json_room(text, envelope.salt.size() + envelope.nonce.size() + envelope.ciphertext.size() + 128);
    write_envelope_json(envelope, text);

    const auto refuse = [&] { return make_unexpected(write_conflict_file(path, text, now, files.conflict)); };
    if (auto found = identity_at(*target); !found) {
        return make_unexpected(std::move(found).error());
    } else if (!may_replace(rule, *found)) {
        return refuse();
    }
    auto staged = StagedFile::write(*target, text);
    if (!staged) return make_unexpected(std::move(staged).error());
    // Asked again just before the rename: writing a large vault takes a while, and another writer may
    // have come in meanwhile.
    auto found = identity_at(*target);
    if (!found) return make_unexpected(std::move(found).error());
    if (!may_replace(rule, *found)) return refuse();

    const Placing placing{.path = path, .target = *target, .now = now, .backup = backup, .rule = rule};
    CoreResult<void> placed;
    struct stat old {};
    if (!*found) {
        placed = place_first(*staged, placing);
        if (!placed && !staged->in_place() && placed.error().io.os_code == EEXIST && !std::holds_alternative<AnyFile>(rule))
            return refuse();
    } else if (::lstat(target->c_str(), &old) == 0 && may_swap_out(old)) {
        auto swapped = staged->swap_in();
        if (swapped) {
            placed = place_by_swap(*staged, placing, *swapped);
            if (!placed && refused_by_swap(placed.error())) return refuse();
        } else if (swapped.error().io.os_code == EINVAL) {
            placed = place_by_copy(*staged, placing);  // a file system that cannot swap two names
        } else {
            placed = make_unexpected(std::move(swapped).error());
        }
    } else {
        placed = place_by_copy(*staged, placing);
    }
    if (staged->in_place()) files.vault = staged->identity();
    return placed;
}

}  // namespace

CoreResult<EncryptedVaultEnvelope> seal_vault(const Vault& vault, std::string_view master_password) {
    return seal_vault(vault, master_password, system_random());
}

CoreResult<EncryptedVaultEnvelope> seal_vault(const Vault& vault, std::string_view master_password,
                                              RandomSource& random) {
    std::array<std::uint8_t, vault_salt_size> salt{};
    random.fill(salt);
    // The Key wipes itself when it leaves scope, on every return below.
    const auto key = derive_key(master_password, salt);
    if (!key) return make_unexpected(key.error());
    return seal_vault_with_key(vault, *key, salt, random);
}

CoreResult<EncryptedVaultEnvelope> seal_vault_with_key(const Vault& vault, const Key& key,
                                                       std::span<const std::uint8_t> salt, RandomSource& random) {
    return seal_vault_json(vault_to_secret_json(vault), key, salt, random);
}

CoreResult<EncryptedVaultEnvelope> seal_vault_json(SecretBuffer text, const Key& key,
                                                   std::span<const std::uint8_t> salt, RandomSource& random) {
    // Encrypted in the text's own secret buffer (the writer leaves room for the tag), so no plaintext
    // is copied and the buffer holds only ciphertext once sealed; on failure it is wiped as it goes.
    reserve_json_room(text, tag_size);
    text.resize(text.size() + tag_size);
    const std::span<std::uint8_t> bytes = text.bytes();
    const auto nonce = encrypt_in_place(key, bytes, random);
    if (!nonce) return make_unexpected(nonce.error());
    return EncryptedVaultEnvelope{
        .version = envelope_format_version,
        .salt = base64_encode(salt),
        .nonce = base64_encode(*nonce),
        .ciphertext = base64_encode(bytes),
    };
}

CoreResult<Vault> open_vault_with_password(const EncryptedVaultEnvelope& envelope, std::string_view master_password) {
    auto decoded = decode_envelope(envelope);
    if (!decoded) return make_unexpected(std::move(decoded).error());
    if (!decoded->salt) return make_unexpected(decryption_failed());
    const auto key = derive_key(master_password, *decoded->salt);  // wiped when it leaves scope
    if (!key) return make_unexpected(key.error());
    return open_decoded_vault(decoded->nonce, std::move(decoded->ciphertext), *key);
}

CoreResult<Vault> open_vault_with_key(const EncryptedVaultEnvelope& envelope, const Key& key) {
    auto decoded = decode_envelope(envelope);
    if (!decoded) return make_unexpected(std::move(decoded).error());
    return open_decoded_vault(decoded->nonce, std::move(decoded->ciphertext), key);
}

CoreResult<DecodedEnvelope> decode_envelope(const EncryptedVaultEnvelope& envelope) {
    auto nonce = base64_decode(envelope.nonce);
    if (!nonce) return make_unexpected(decryption_failed());
    SecretBuffer ciphertext;
    if (!base64_decode_into(envelope.ciphertext, ciphertext)) return make_unexpected(decryption_failed());
    return DecodedEnvelope{.salt = base64_decode(envelope.salt), .nonce = std::move(*nonce), .ciphertext = std::move(ciphertext)};
}

CoreResult<std::string_view> decrypt_vault_text(std::span<const std::uint8_t> nonce, SecretBuffer& ciphertext,
                                                const Key& key) {
    const auto length = decrypt_in_place(key, nonce, ciphertext.bytes());
    if (!length) return make_unexpected(std::move(length).error());
    return ciphertext.view().substr(0, *length);
}

CoreResult<Vault> open_decoded_vault(std::span<const std::uint8_t> nonce, SecretBuffer ciphertext, const Key& key) {
    const auto text = decrypt_vault_text(nonce, ciphertext, key);
    if (!text) return make_unexpected(text.error());
    auto vault = parse_vault_json(*text);
    if (!vault) return make_unexpected(serialization_error(std::move(vault).error()));
    return std::move(*vault);
}

CoreResult<FileText> read_vault_file_text(const std::filesystem::path& path, std::size_t start_size,
                                          const std::function<void(std::string_view start)>& started) {
    if (!path_exists(path)) return make_unexpected(io_error("Arquivo de cofre não encontrado: " + sanitize_utf8(path.string())));
    return read_file(path, start_size, started);
}

CoreResult<EncryptedVaultEnvelope> parse_vault_file_text(std::string_view text) {
    auto envelope = parse_envelope_json(text);
    if (!envelope) return make_unexpected(serialization_error(std::move(envelope).error()));
    return std::move(*envelope);
}

CoreResult<EncryptedVaultEnvelope> load_vault_file(const std::filesystem::path& path) {
    auto text = read_vault_file_text(path);
    if (!text) return make_unexpected(std::move(text).error());
    return parse_vault_file_text(text->text);
}

std::filesystem::path backup_path_for(const std::filesystem::path& path, const DateTime& now) {
    return stamped_sibling(path, "backup", now);
}

CoreResult<FileIdentity> save_vault_file(const std::filesystem::path& path, const EncryptedVaultEnvelope& envelope) {
    return save_vault_file(path, envelope, now_utc());
}

CoreResult<FileIdentity> save_vault_file(const std::filesystem::path& path, const EncryptedVaultEnvelope& envelope,
                                         const DateTime& now, BackupRule backup) {
    SessionFiles files;
    if (auto saved = save(path, envelope, now, backup, AnyFile{}, files); !saved) return make_unexpected(std::move(saved).error());
    return *files.vault;
}

CoreResult<void> save_vault_file_over(const std::filesystem::path& path, const EncryptedVaultEnvelope& envelope,
                                      const DateTime& now, SessionFiles& files) {
    const MayReplace rule = files.vault ? MayReplace(*files.vault) : MayReplace(NoFile{});
    return save(path, envelope, now, BackupRule::best_effort, rule, files);
}

}  // namespace tarvek::core
