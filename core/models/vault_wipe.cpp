/*
 * Overwrites the texts of a vault or item with zeros in place. wipe_vault goes through the items,
 * and wipe_item visits the payload's variant to reach the overload that lists that payload's
 * texts. Non-text fields are left alone.
 */
#include "core/models/vault_wipe.h"

#include <cstring>

namespace tarvek::core {

namespace {

// Most texts are short: zeroed in place, with a barrier that keeps the stores, instead of a call each.
void wipe(std::string& text) noexcept {
    std::memset(text.data(), 0, text.size());
    // Tells the compiler the zeroed bytes may be read, so it cannot drop the memset as a dead
    // store when the string is freed next.
    asm volatile("" : : "r"(text.data()) : "memory");
}

void wipe(std::optional<std::string>& text) noexcept {
    if (text) wipe(*text);
}

// Both wipe overloads must be declared above, since lookup from this template would not find later
// ones for std types.
template <class... Texts>
void wipe_all(Texts&... texts) noexcept {
    (wipe(texts), ...);
}

// Texts are listed by hand: a text field added to a payload stays unwiped until it is named in its
// overload.
void wipe_payload(LoginPayload& p) noexcept { wipe_all(p.username, p.password, p.url, p.totp_secret); }
void wipe_payload(WifiPayload& p) noexcept { wipe_all(p.ssid, p.password, p.security); }
void wipe_payload(CreditCardPayload& p) noexcept {
    wipe_all(p.cardholder_name, p.card_number, p.expiration_month, p.expiration_year, p.cvv, p.brand, p.pin);
}
void wipe_payload(PersonalDocumentPayload& p) noexcept {
    wipe_all(p.doc_type, p.number, p.full_name, p.issuing_agency, p.issue_date, p.expiration_date);
}
void wipe_payload(SecureNotePayload& p) noexcept { wipe_all(p.content); }
void wipe_payload(AddressPayload& p) noexcept {
    wipe_all(p.recipient_name, p.street, p.number, p.complement, p.neighborhood, p.city, p.state, p.zip_code, p.country,
             p.phone);
}
void wipe_payload(PasskeyPayload& p) noexcept {
    wipe_all(p.rp_id, p.user_name, p.credential_id, p.authenticator_type, p.created_at);
}
void wipe_payload(SecureFilePayload& p) noexcept { wipe_all(p.file_name, p.mime_type, p.file_hash, p.blob_data); }

// A moved-from box holds nothing.
template <class T>
void wipe_payload(Boxed<T>& boxed) noexcept {
    if (T* payload = boxed.operator->()) wipe_payload(*payload);
}

}  // namespace

void wipe_item(VaultItem& item) noexcept {
    wipe_all(item.title, item.folder.custom_name, item.notes);
    for (std::string& tag : item.tags) wipe(tag);
    // std::visit throws on a valueless variant, which would terminate the program inside this
    // noexcept function.
    if (!item.data.valueless_by_exception()) std::visit([](auto& payload) { wipe_payload(payload); }, item.data);
}

void wipe_vault(Vault& vault) noexcept {
    wipe(vault.name);
    for (VaultItem& item : vault.items) wipe_item(item);
}

}  // namespace tarvek::core
