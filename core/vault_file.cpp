#include "core/vault_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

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

// The errors of a hard link where the file system has no such thing, or none between these two folders
// (a linked vault on another disk): the backup is then a copy.
bool links_unsupported(int code) { return code == EXDEV || code == EPERM || code == EMLINK || code == EOPNOTSUPP; }

// A backup by a second name shares the file's owner and mode, so only a private file of ours gets one.
bool may_link(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Gives the file at target (described by info) the backup name too, replacing an earlier backup of that
// name in one step (a second save within the same second). Returns 0 or the errno.
int link_backup(const std::filesystem::path& target, const struct stat& info, const std::filesystem::path& backup) {
    if (::link(target.c_str(), backup.c_str()) == 0) return 0;
    if (errno != EEXIST) return errno;
    struct stat existing {};
    // Already this file (a failed save earlier within the second): a rename between two names of one
    // file would do nothing and leave the staged name behind.
    if (::lstat(backup.c_str(), &existing) == 0 && existing.st_dev == info.st_dev && existing.st_ino == info.st_ino)
        return 0;
    const auto staged = fresh_sibling_name(backup);
    if (::link(target.c_str(), staged.c_str()) != 0) return errno;
    if (::rename(staged.c_str(), backup.c_str()) != 0) {
        const int code = errno;
        ::unlink(staged.c_str());
        return code;
    }
    return 0;
}

Result<void, IoError> copy_backup(const std::filesystem::path& target, const std::filesystem::path& backup) {
    const auto previous = read_whole_file(target);
    if (!previous) return make_unexpected(IoError{.os_code = 0, .description = "o cofre existente não pôde ser lido"});
    if (auto written = write_private_file(backup, *previous); !written)
        return make_unexpected(std::move(written).error().io);
    return {};
}

// Keeps the file at target, when there is one, under the backup name beside path, named for now: a hard
// link where the file system allows one, which costs no space (the save puts a new file in place and the
// old one lives on under the backup name), else a copy. A path that cannot even be looked up (other than
// being absent) counts as a file that could not be copied.
Result<void, IoError> back_up(const std::filesystem::path& path, const std::filesystem::path& target,
                              const DateTime& now) {
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) return {};
    const auto backup = backup_path_for(path, now);
    if (may_link(info)) {
        const int code = link_backup(target, info, backup);
        if (code == 0) return {};
        if (!links_unsupported(code)) return make_unexpected(IoError{.os_code = code, .description = {}});
    }
    return copy_backup(target, backup);
}

// "{stem}.{kind}_{UTC %Y%m%d_%H%M%S}{extra}.bak" beside path.
std::filesystem::path stamped_sibling(const std::filesystem::path& path, std::string_view kind, const DateTime& now,
                                      std::string_view extra) {
    std::string stem = path.stem().string();
    if (stem.empty() || !is_valid_utf8(stem)) stem = "vault";
    const CivilDateTime utc = to_civil(now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04lld%02u%02u_%02u%02u%02u", static_cast<long long>(utc.year), utc.month,
                  utc.day, utc.hour, utc.minute, utc.second);
    return path.parent_path() / (stem + "." + std::string(kind) + "_" + stamp + std::string(extra) + ".bak");
}

// Writes the refused content beside path under the first conflict name for now that is free (a second
// conflict within the same second gets "_2", and so on): no conflict file is ever replaced. Returns
// its path, or the Io error.
CoreResult<std::filesystem::path> write_conflict_file(const std::filesystem::path& path, std::string_view text,
                                                      const DateTime& now) {
    for (unsigned number = 1;; ++number) {
        std::string extra;
        if (number > 1) extra.append("_").append(std::to_string(number));
        const auto candidate = stamped_sibling(path, "conflict", now, extra);
        struct stat info {};
        if (::lstat(candidate.c_str(), &info) == 0) continue;
        if (errno != ENOENT) return make_unexpected(io_error_from_errno(errno));
        if (auto written = write_file_atomically(candidate, text); !written)
            return make_unexpected(std::move(written).error());
        return candidate;
    }
}

// Which file a save may replace: any (an explicit replacement), or only the one the session knows.
struct Replaceable {
    bool any = false;
    std::optional<FileIdentity> known;  // absent: the session knows of no file
};

// Fails when the file at target may not be replaced: with ChangedElsewhere, the text then written to a
// conflict file beside path, or with Io when target cannot be looked up. A file deleted while the vault was
// open may be written again.
CoreResult<void> check_replaceable(const std::filesystem::path& path, const std::filesystem::path& target,
                                   const Replaceable& rule, std::string_view text, const DateTime& now) {
    if (rule.any) return {};
    auto current = identity_at(target);
    if (!current) return make_unexpected(std::move(current).error());
    if (!*current || *current == rule.known) return {};
    auto written = write_conflict_file(path, text, now);
    if (!written) return make_unexpected(changed_elsewhere_unsaved(std::move(written).error().io));
    return make_unexpected(changed_elsewhere_error(sanitize_utf8(written->string())));
}

CoreResult<FileIdentity> save(const std::filesystem::path& path, const EncryptedVaultEnvelope& envelope,
                              const DateTime& now, BackupRule backup, const Replaceable& rule) {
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

    if (auto checked = check_replaceable(path, *target, rule, text, now); !checked)
        return make_unexpected(std::move(checked).error());
    if (auto copied = back_up(path, *target, now); !copied && backup == BackupRule::required)
        return make_unexpected(backup_failed_error(std::move(copied).error()));
    auto staged = StagedFile::write(*target, text);
    if (!staged) return make_unexpected(std::move(staged).error());
    // Asked again just before the rename: writing a large vault takes a while, and another writer may
    // have come in meanwhile.
    if (auto checked = check_replaceable(path, *target, rule, text, now); !checked)
        return make_unexpected(std::move(checked).error());
    if (auto replaced = staged->replace(); !replaced) return make_unexpected(std::move(replaced).error());
    return staged->identity();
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

namespace {

CoreResult<DecodedEnvelope> decode_envelope_texts(std::string_view salt_text, std::string_view nonce_text,
                                                  std::string_view ciphertext_text) {
    auto nonce = base64_decode(nonce_text);
    if (!nonce) return make_unexpected(decryption_failed());
    SecretBuffer ciphertext;
    if (!base64_decode_into(ciphertext_text, ciphertext)) return make_unexpected(decryption_failed());
    return DecodedEnvelope{.salt = base64_decode(salt_text), .nonce = std::move(*nonce), .ciphertext = std::move(ciphertext)};
}

}  // namespace

CoreResult<DecodedEnvelope> decode_envelope(const EncryptedVaultEnvelope& envelope) {
    return decode_envelope_texts(envelope.salt, envelope.nonce, envelope.ciphertext);
}

CoreResult<DecodedEnvelope> decode_envelope(const EnvelopeInText& envelope) {
    return decode_envelope_texts(envelope.salt, envelope.nonce, envelope.ciphertext.text());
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

CoreResult<EnvelopeInText> parse_vault_file_in_text(std::string_view text) {
    auto envelope = parse_envelope_in_text(text);
    if (!envelope) return make_unexpected(serialization_error(std::move(envelope).error()));
    return std::move(*envelope);
}

CoreResult<EncryptedVaultEnvelope> load_vault_file(const std::filesystem::path& path) {
    auto text = read_vault_file_text(path);
    if (!text) return make_unexpected(std::move(text).error());
    return parse_vault_file_text(text->text);
}

std::filesystem::path backup_path_for(const std::filesystem::path& path, const DateTime& now) {
    return stamped_sibling(path, "backup", now, "");
}

CoreResult<FileIdentity> save_vault_file(const std::filesystem::path& path, const EncryptedVaultEnvelope& envelope) {
    return save_vault_file(path, envelope, now_utc());
}

CoreResult<FileIdentity> save_vault_file(const std::filesystem::path& path, const EncryptedVaultEnvelope& envelope,
                                         const DateTime& now, BackupRule backup) {
    return save(path, envelope, now, backup, Replaceable{.any = true, .known = std::nullopt});
}

CoreResult<FileIdentity> save_vault_file_over(const std::filesystem::path& path, const EncryptedVaultEnvelope& envelope,
                                              const DateTime& now, const std::optional<FileIdentity>& known) {
    return save(path, envelope, now, BackupRule::best_effort, Replaceable{.any = false, .known = known});
}

}  // namespace tarvek::core
