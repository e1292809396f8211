/*
 * Ties each payload struct to its JSON keys through constant tables, one per type, and lets
 * generic code reach the right table through an overload chosen by the payload's type. The codec
 * of ItemData uses this for reading and writing alike, so it needs no code of its own for any kind
 * of item.
 */
#pragma once
// Field tables of the eight item payloads: key order is declaration order, for writing and for the
// array form. Optional fields may be absent or null and are written as null.

#include "core/json/json_fields.h"
#include "core/models/vault.h"

namespace tarvek::core {

// Each entry binds a key to a member, and its position counts as well. In array form
// ["u","p","x",null] fills username, password, url and totp_secret in that order, so moving an
// entry changes what such data means.
inline constexpr JsonField<LoginPayload> login_payload_fields[] = {
    json_field<&LoginPayload::username>("username"),
    json_field<&LoginPayload::password>("password"),
    json_field<&LoginPayload::url>("url"),
    json_field<&LoginPayload::totp_secret>("totp_secret"),
};
// Joins the table with the type's name; being inline constexpr, it is one object for the whole
// program, so references to it stay valid.
inline constexpr JsonRecord<LoginPayload> login_payload_record{"LoginPayload", login_payload_fields};

// Swapping two text entries such as ssid and password would still compile, yet array data would
// then land in the wrong members without an error.
inline constexpr JsonField<WifiPayload> wifi_payload_fields[] = {
    json_field<&WifiPayload::ssid>("ssid"),
    json_field<&WifiPayload::password>("password"),
    json_field<&WifiPayload::security>("security"),
    json_field<&WifiPayload::hidden>("hidden"),
};
inline constexpr JsonRecord<WifiPayload> wifi_payload_record{"WifiPayload", wifi_payload_fields};

// Keys repeat the member names letter for letter, but they are separate strings: renaming a member
// leaves the stored format alone, while changing a key stops older data from matching.
inline constexpr JsonField<CreditCardPayload> credit_card_payload_fields[] = {
    json_field<&CreditCardPayload::cardholder_name>("cardholder_name"),
    json_field<&CreditCardPayload::card_number>("card_number"),
    json_field<&CreditCardPayload::expiration_month>("expiration_month"),
    json_field<&CreditCardPayload::expiration_year>("expiration_year"),
    json_field<&CreditCardPayload::cvv>("cvv"),
    json_field<&CreditCardPayload::brand>("brand"),
    json_field<&CreditCardPayload::pin>("pin"),
};
inline constexpr JsonRecord<CreditCardPayload> credit_card_payload_record{"CreditCardPayload",
                                                                          credit_card_payload_fields};

// The key "number" is also used by the address table; the two don't clash, because each table
// belongs to its own struct.
inline constexpr JsonField<PersonalDocumentPayload> personal_document_payload_fields[] = {
    json_field<&PersonalDocumentPayload::doc_type>("doc_type"),
    json_field<&PersonalDocumentPayload::number>("number"),
    json_field<&PersonalDocumentPayload::full_name>("full_name"),
    json_field<&PersonalDocumentPayload::issuing_agency>("issuing_agency"),
    json_field<&PersonalDocumentPayload::issue_date>("issue_date"),
    json_field<&PersonalDocumentPayload::expiration_date>("expiration_date"),
};
inline constexpr JsonRecord<PersonalDocumentPayload> personal_document_payload_record{
    "PersonalDocumentPayload", personal_document_payload_fields};

// A single field still needs a table, so that notes go through the same record code as the other
// payloads; the array form has one element.
inline constexpr JsonField<SecureNotePayload> secure_note_payload_fields[] = {
    json_field<&SecureNotePayload::content>("content"),
};
inline constexpr JsonRecord<SecureNotePayload> secure_note_payload_record{"SecureNotePayload",
                                                                          secure_note_payload_fields};

// The order here is also the order of the written keys, from recipient_name to phone.
inline constexpr JsonField<AddressPayload> address_payload_fields[] = {
    json_field<&AddressPayload::recipient_name>("recipient_name"),
    json_field<&AddressPayload::street>("street"),
    json_field<&AddressPayload::number>("number"),
    json_field<&AddressPayload::complement>("complement"),
    json_field<&AddressPayload::neighborhood>("neighborhood"),
    json_field<&AddressPayload::city>("city"),
    json_field<&AddressPayload::state>("state"),
    json_field<&AddressPayload::zip_code>("zip_code"),
    json_field<&AddressPayload::country>("country"),
    json_field<&AddressPayload::phone>("phone"),
};
inline constexpr JsonRecord<AddressPayload> address_payload_record{"AddressPayload", address_payload_fields};

// created_at belongs to the passkey and is separate from the item's own created_at. The key is
// "user_name" here but "username" in the login table, so the two are not interchangeable.
inline constexpr JsonField<PasskeyPayload> passkey_payload_fields[] = {
    json_field<&PasskeyPayload::rp_id>("rp_id"),
    json_field<&PasskeyPayload::user_name>("user_name"),
    json_field<&PasskeyPayload::credential_id>("credential_id"),
    json_field<&PasskeyPayload::authenticator_type>("authenticator_type"),
    json_field<&PasskeyPayload::created_at>("created_at"),
};
inline constexpr JsonRecord<PasskeyPayload> passkey_payload_record{"PasskeyPayload", passkey_payload_fields};

// blob_data comes last, so the details of the file are written ahead of its content.
inline constexpr JsonField<SecureFilePayload> secure_file_payload_fields[] = {
    json_field<&SecureFilePayload::file_name>("file_name"),
    json_field<&SecureFilePayload::file_size>("file_size"),
    json_field<&SecureFilePayload::mime_type>("mime_type"),
    json_field<&SecureFilePayload::file_hash>("file_hash"),
    json_field<&SecureFilePayload::blob_data>("blob_data"),
};
inline constexpr JsonRecord<SecureFilePayload> secure_file_payload_record{"SecureFilePayload",
                                                                          secure_file_payload_fields};

// The table of a payload record, picked by type.
constexpr const JsonRecord<LoginPayload>& payload_record(const LoginPayload&) { return login_payload_record; }
// The argument serves only to pick the overload and its value isn't read, so a payload that has
// just been created and is still unfilled will do.
constexpr const JsonRecord<WifiPayload>& payload_record(const WifiPayload&) { return wifi_payload_record; }
constexpr const JsonRecord<CreditCardPayload>& payload_record(const CreditCardPayload&) {
    return credit_card_payload_record;
}
constexpr const JsonRecord<PersonalDocumentPayload>& payload_record(const PersonalDocumentPayload&) {
    return personal_document_payload_record;
}
constexpr const JsonRecord<SecureNotePayload>& payload_record(const SecureNotePayload&) {
    return secure_note_payload_record;
}
constexpr const JsonRecord<AddressPayload>& payload_record(const AddressPayload&) { return address_payload_record; }
constexpr const JsonRecord<PasskeyPayload>& payload_record(const PasskeyPayload&) { return passkey_payload_record; }
// A new payload type needs a field table, a record and an overload like this one; without the
// overload, the code that reads and writes ItemData won't compile.
constexpr const JsonRecord<SecureFilePayload>& payload_record(const SecureFilePayload&) {
    return secure_file_payload_record;
}

}  // namespace tarvek::core
