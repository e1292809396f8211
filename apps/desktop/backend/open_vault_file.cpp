#include "apps/desktop/backend/open_vault_file.h"

#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "apps/desktop/backend/task_crew.h"
#include "apps/desktop/backend/vault_text_reading.h"
#include "core/base64.h"
#include "core/crypto/key_derivation.h"
#include "core/models/vault_envelope.h"
#include "core/vault_file.h"

namespace tarvek::backend {

namespace {

// Enough of the file for the salt as this program writes it (the version, then the salt).
constexpr std::size_t salt_room = 4096;

// The key that opens the file. From a password it is derived on a thread of its own, from the salt that
// the file's first bytes plainly hold, while the rest of the file is read and decoded and the crew starts.
// BM_UnlockThroughDispatcherOverDeriveKey/50000: 151 ms so, 186 ms with the key derived after the reading.
class VaultKey {
public:
    explicit VaultKey(VaultKeySource source) : source_(std::move(source)) {}
    VaultKey(const VaultKey&) = delete;
    VaultKey& operator=(const VaultKey&) = delete;

    void file_started(std::string_view start) {
        const auto* password = std::get_if<MasterPassword>(&source_);
        if (password == nullptr) return;
        const auto salt_text = core::peek_envelope_salt(start);
        if (!salt_text) return;
        auto salt = core::base64_decode(*salt_text);
        if (!salt) return;
        early_salt_ = std::move(*salt);
        try {
            deriving_ = std::jthread([this, password = password->text] {
                try {
                    early_key_ = core::derive_key(password, early_salt_);
                } catch (const std::bad_alloc&) {
                    // No early key: take() derives it, and running out of memory again reaches its caller.
                }
                core::wipe_stack_below();  // what the derivation left on this thread's stack
            });
        } catch (const std::system_error&) {
            // No thread to spare: the key is derived once the file is read.
        }
    }

    // The key for the envelope's own salt (absent: not Base64, which only opening with a password refuses).
    core::CoreResult<core::Key> take(const std::optional<std::vector<std::uint8_t>>& salt) {
        auto* given = std::get_if<core::Key>(&source_);
        if (given != nullptr) return std::move(*given);
        if (!salt) return core::make_unexpected(core::decryption_failed());
        if (deriving_.joinable()) deriving_.join();
        if (early_key_ && early_salt_ == *salt) return std::move(*early_key_);
        return core::derive_key(std::get<MasterPassword>(source_).text, *salt);
    }

private:
    VaultKeySource source_;
    std::vector<std::uint8_t> early_salt_;
    std::optional<core::CoreResult<core::Key>> early_key_;
    std::jthread deriving_;  // last: joined before what it writes goes
};

core::Unexpected<OpenFailure> failed(FailedAt step, core::CoreError error) {
    return core::make_unexpected(OpenFailure{.step = step, .error = std::move(error)});
}

// The file read once and its envelope decoded; the first bytes go to the key as soon as they are read.
struct DecodedFile {
    core::DecodedEnvelope envelope;
    core::FileIdentity file;
};

core::Result<DecodedFile, OpenFailure> read_and_decode(const std::filesystem::path& path, VaultKey& key) {
    auto file = core::read_vault_file_text(path, salt_room, [&key](std::string_view start) { key.file_started(start); });
    if (!file) return failed(FailedAt::file, std::move(file).error());
    auto envelope = core::parse_vault_file_text(file->text);
    if (!envelope) return failed(FailedAt::file, std::move(envelope).error());
    auto decoded = core::decode_envelope(*envelope);
    if (!decoded) return failed(FailedAt::contents, std::move(decoded).error());
    return DecodedFile{.envelope = std::move(*decoded), .file = file->identity};
}

}  // namespace

core::Result<OpenedVault, OpenFailure> open_vault_file(const std::filesystem::path& path, VaultKeySource source) {
    VaultKey key(std::move(source));
    auto file = read_and_decode(path, key);
    if (!file) return core::make_unexpected(std::move(file).error());
    auto& decoded = file->envelope;
    // Started now, the crew's threads and their room are ready by the time the text is.
    // BM_UnlockThroughDispatcherOverDeriveKey/50000: 226 ms with the room made ahead, 252 ms without.
    TaskCrew crew = vault_text_crew(decoded.ciphertext.size());
    RoomAhead ahead = make_room_ahead(crew, decoded.ciphertext.size());
    auto opening_key = key.take(decoded.salt);
    if (!opening_key) return failed(FailedAt::contents, std::move(opening_key).error());
    const auto text = core::decrypt_vault_text(decoded.nonce, decoded.ciphertext, *opening_key);
    if (!text) return failed(FailedAt::contents, text.error());
    // Decrypted in place: the buffer now holds the plaintext, in its first text->size() bytes.
    core::SecretBuffer plaintext = std::move(decoded.ciphertext);
    auto read = read_vault_text(crew, plaintext, text->size(), std::move(ahead));
    if (!read) return failed(FailedAt::contents, core::serialization_error(std::move(read).error()));
    return OpenedVault{.key = std::move(*opening_key),
                       .salt = std::move(decoded.salt),
                       .vault = std::move(read->vault),
                       .json = std::move(read->json),
                       .file = file->file};
}

}  // namespace tarvek::backend
