/*
 * Pairs a phone with the vault and lets it unlock the vault later. pair_route encrypts the open
 * vault's key with the secret the phone sends and writes the result to the slot file; unlock_route
 * decrypts that slot with the same secret and opens the vault with the key it gets. Both take the
 * named session through SessionClaim before this work and spend it only at the end, so an earlier
 * failure gives it back. Both return nullopt when a lock they need is unusable.
 */
#include "apps/desktop/server/phone_routes.h"

#include <array>
#include <string>

#include "apps/desktop/backend/open_vault_file.h"
#include "apps/desktop/backend/slot_file.h"
#include "apps/desktop/backend/store_open_vault.h"
#include "apps/desktop/server/request_params.h"
#include "core/base64.h"
#include "core/core_error.h"
#include "core/crypto/aead.h"
#include "core/text/hex.h"
#include "core/text/unicode.h"
#include "core/secret_buffer.h"

namespace tarvek::app {
namespace {

// Overwrites bytes that held key material (a decrypted plaintext of the wrong length included).
void wipe_bytes(std::vector<std::uint8_t>& bytes) { core::wipe_secret(bytes.data(), bytes.size()); }

RouteAnswer failure(std::uint16_t status, std::string_view message) {
    return json_answer(status, fixed_failure(message));
}

// For messages put together at run time from an error's text; failure takes the fixed ones.
RouteAnswer built_failure(std::uint16_t status, std::string message) {
    return json_answer(status, outcome_json(std::move(message), false));
}

// `device_name` goes back as it was stored, so a phone that sent no name learns the default it was
// given.
struct PairedBody {
    std::string device_name;
    std::string message;
    bool success = true;
};
constexpr core::JsonField<PairedBody> paired_fields[] = {
    core::json_field<&PairedBody::device_name>("device_name"),
    core::json_field<&PairedBody::message>("message"),
    core::json_field<&PairedBody::success>("success"),
};
constexpr core::JsonRecord<PairedBody> paired_record{"PairedBody", paired_fields};

// The named session, taken for one request: pending, unexpired, not spent and not taken by another
// request at the same moment, so a session serves at most one pairing or unlocking. A claim that ends
// without success gives the session back.
class SessionClaim {
public:
    SessionClaim(const RouteContext& context, std::string session_id) : context_(context), session_id_(std::move(session_id)) {}
    // A copy would release the session a second time, perhaps after another request had taken it.
    SessionClaim(const SessionClaim&) = delete;
    SessionClaim& operator=(const SessionClaim&) = delete;
    // Gives the session back on every early return of a route. `held_` is false after a refused
    // take, so a losing request cannot free the session of the one that won.
    ~SessionClaim() {
        if (!held_) return;
        if (auto held = context_.state.connect_session.lock_unless_poisoned()) {
            if (auto* session = named(**held)) session->claimed = false;
        }
    }

    // Nothing when the lock is unusable; otherwise whether the session was taken.
    std::optional<bool> take() {
        // The checks and the mark happen under one lock, so of two simultaneous requests only one
        // finds `claimed` false.
        auto held = context_.state.connect_session.lock_unless_poisoned();
        if (!held) return std::nullopt;
        auto* session = named(**held);
        if (!session || session->claimed || session->spent || backend::session_expired(session->created_at, context_.now))
            return false;
        session->claimed = true;
        held_ = true;
        return true;
    }

    // Marks the session's success (only the session this request named: one made in between is left
    // alone). False when the lock is unusable.
    bool spend(bool unlocked) {
        // The lock was free while the route worked, so the session is looked up by its id again
        // and not kept as a pointer.
        auto held = context_.state.connect_session.lock_unless_poisoned();
        if (!held) return false;
        if (auto* session = named(**held)) {
            session->approved = true;
            if (unlocked) session->unlocked = true;
            // Cleared under the same lock that sets `spent`, so there is no moment at which take
            // would accept the session again.
            session->claimed = false;
            session->spent = true;
        }
        // Leaves the destructor nothing to give back.
        held_ = false;
        return true;
    }

private:
    // Call it with the session's lock held; the pointer is good only until that lock is released.
    backend::ConnectSession* named(std::optional<backend::ConnectSession>& pending) const {
        return pending && pending->session_id == session_id_ ? &*pending : nullptr;
    }

    // A reference, so the context must outlive the claim.
    const RouteContext& context_;
    std::string session_id_;
    bool held_ = false;
};

}  // namespace

// Two digits make a byte, the high one first: "a7" gives 10 * 16 + 7 = 167. Surrounding white
// space is allowed; any other length or character gives nothing.
std::optional<core::Key> parse_hex_key(std::string_view text) {
    const std::string_view digits = core::trim_white_space(text);
    // Exactly two digits per byte, which also keeps the index 2 * i + 1 below in range.
    if (digits.size() != 2 * core::key_size) return std::nullopt;
    std::array<std::uint8_t, core::key_size> bytes{};
    for (std::size_t i = 0; i < core::key_size; ++i) {
        const int high = core::hex_digit_value(digits[2 * i]);
        const int low = core::hex_digit_value(digits[2 * i + 1]);
        if (high < 0 || low < 0) {
            // The digits before the bad one are already decoded, so the partial key is wiped too.
            core::wipe_key(bytes);
            return std::nullopt;
        }
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    auto key = core::Key::from_bytes(bytes);
    core::wipe_key(bytes);
    return key;
}

RouteAnswer pair_route(const HttpRequest& request, const RouteContext& context) {
    const std::string session_id = request_param(request.body, request.query, "session_id");
    const std::string device_id = request_param(request.body, request.query, "device_id");
    const std::string device_name = request_param(request.body, request.query, "device_name");
    const core::SecretBuffer device_secret = secret_request_param(request.body, request.query, "device_secret");
    // Checked before the claim, so an incomplete request does not touch the session. The device
    // name may be missing.
    if (session_id.empty() || device_id.empty() || device_secret.empty())
        return failure(400, "Parâmetros incompletos para pareamento.");

    SessionClaim claim(context, session_id);
    const auto taken = claim.take();
    if (!taken) return std::nullopt;
    if (!*taken) return failure(400, "Sessão de pareamento inválida ou expirada.");

    std::optional<core::Key> vault_key;
    {
        // The lock is held only while the key is copied; the encryption and the file write run
        // without it.
        auto held = context.state.vault_key.lock_unless_poisoned();
        if (!held) return std::nullopt;
        if (**held) vault_key = core::Key::from_bytes((**held)->bytes());
    }
    // No key is held while the vault is closed. This return, like those below, gives the session
    // back through the claim's destructor.
    if (!vault_key) return failure(400, "O cofre precisa estar aberto no computador para parear.");

    const auto secret = parse_hex_key(device_secret.view());
    if (!secret) return failure(400, "Chave secreta do celular em formato inválido.");
    // The vault key is the plaintext and the phone's secret the key. The slot gets the nonce and
    // the ciphertext, not the secret, so the phone has to send it again to unlock.
    const auto sealed = core::encrypt_data(*secret, vault_key->bytes());
    if (!sealed) return built_failure(500, "Erro ao cifrar chave: " + core::core_error_text(sealed.error()));

    // Trimmed first, so a name of nothing but spaces gets the default as well.
    std::string name(core::trim_white_space(device_name));
    if (name.empty()) name = "Celular Autorizado";
    const backend::BiometricSlot slot{
        .device_id = device_id,
        .device_name = name,
        .paired_at = backend::unix_seconds(context.now),
        .nonce = core::base64_encode(sealed->nonce),
        .ciphertext = core::base64_encode(sealed->ciphertext),
    };
    // Written before the session is spent: if the write fails, the phone can try again with the
    // same session until it expires.
    if (auto written = backend::write_biometric_slot(context.state.biometric_slot_path, slot); !written)
        return built_failure(500, "Falha ao salvar pareamento: " + core::io_error_cause(written.error().io));

    // Pairing approves the session but does not mark it unlocked.
    if (!claim.spend(false)) return std::nullopt;
    return json_answer(200, json_body(paired_record, PairedBody{.device_name = std::move(name),
                                                                .message = "Celular pareado com sucesso!",
                                                                .success = true}));
}

RouteAnswer unlock_route(const HttpRequest& request, const RouteContext& context) {
    const std::string session_id = request_param(request.body, request.query, "session_id");
    const std::string device_id = request_param(request.body, request.query, "device_id");
    const core::SecretBuffer device_secret = secret_request_param(request.body, request.query, "device_secret");
    if (session_id.empty() || device_id.empty() || device_secret.empty())
        return failure(400, "Parâmetros incompletos para desbloqueio.");

    SessionClaim claim(context, session_id);
    const auto taken = claim.take();
    if (!taken) return std::nullopt;
    if (!*taken) return failure(400, "Sessão de desbloqueio expirada ou inexistente.");

    auto slot = backend::read_biometric_slot(context.state.biometric_slot_path);
    if (!slot) {
        switch (slot.error()) {
        case backend::SlotReadFailure::missing: return failure(400, "Nenhum celular foi pareado neste computador.");
        case backend::SlotReadFailure::unreadable: return failure(500, "Erro ao ler slot biométrico.");
        // Leaves the switch for the shared answer below it, which also gives the compiler a return
        // after the switch.
        case backend::SlotReadFailure::invalid: break;
        }
        return failure(500, "Slot biométrico corrompido.");
    }
    // Another phone is turned away before its secret is even parsed.
    if (slot->device_id != device_id) return failure(403, "Acesso negado: este celular não é o mesmo pareado pelo dono.");

    const auto secret = parse_hex_key(device_secret.view());
    if (!secret) return failure(400, "Chave secreta inválida.");
    const auto nonce = core::base64_decode(slot->nonce);
    if (!nonce) return failure(500, "Nonce corrompido.");
    const auto ciphertext = core::base64_decode(slot->ciphertext);
    if (!ciphertext) return failure(500, "Ciphertext corrompido.");

    auto opened = core::decrypt_data(*secret, *nonce, *ciphertext);
    // Decryption fails for a wrong secret as well as for an altered slot, so both get one answer.
    // The length check is also what allows the fixed-size span below.
    if (!opened || opened->size() != core::key_size) {
        if (opened) wipe_bytes(*opened);
        return failure(401, "Chave biométrica incorreta ou adulterada.");
    }
    auto key = core::Key::from_bytes(std::span<const std::uint8_t, core::key_size>(opened->data(), core::key_size));
    // The key now has its own object, so the decrypted bytes are wiped before the slower work of
    // opening the vault.
    wipe_bytes(*opened);

    // Opened as the password's unlock opens it; the page gets the vault from the session's status.
    auto vault = backend::open_vault_file(context.state.vault_path, std::move(key));
    if (!vault) {
        // A failure at the file step is the computer's problem, hence 500; at any other step the
        // stored key no longer fits the vault, as after a change of master password.
        if (vault.error().step == backend::FailedAt::file)
            return built_failure(500, "Erro ao carregar cofre: " + core::core_error_text(vault.error().error));
        return failure(400, "Falha ao descriptografar cofre. A senha mestra pode ter mudado.");
    }
    // The vault is stored before the session is marked unlocked, so a reader that sees the mark
    // finds the vault already open.
    if (!backend::store_open_vault(context.state, std::move(vault->key), std::move(vault->salt), std::move(vault->vault),
                                   vault->file, backend::PoisonedLock::give_up))
        return std::nullopt;
    if (!claim.spend(true)) return std::nullopt;
    return json_answer(200, outcome_json("Cofre desbloqueado com sucesso!", true));
}

}  // namespace tarvek::app
