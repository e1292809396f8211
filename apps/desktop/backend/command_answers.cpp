/*
 * Encodes what the commands return as compact JSON text. Single values go through their type's
 * JsonCodec, and small records go through field tables that are written as arrays. Answers that
 * carry a vault are built in a SecretBuffer instead of a plain string.
 */
#include "apps/desktop/backend/command_answers.h"

#include "core/json/json_fields.h"
#include "core/json/json_writer.h"
#include "core/models/model_codecs.h"
#include "core/models/vault_json.h"
#include "core/models/vault_wipe.h"

namespace tarvek::backend {

namespace {

using core::json_field;
using core::JsonField;
using core::JsonRecord;

// The order of the rows is the order in the answer's array, so {"000123", 30} becomes
// ["000123",30]. Swapping two rows would swap the values the page reads by position.
constexpr JsonField<core::TotpCode> totp_fields[] = {
    json_field<&core::TotpCode::code>("code"),
    json_field<&core::TotpCode::seconds_left>("seconds_left"),
};
constexpr JsonRecord<core::TotpCode> totp_record{"TotpCode", totp_fields};

constexpr JsonField<core::HibpHashParts> hibp_fields[] = {
    json_field<&core::HibpHashParts::prefix>("prefix"),
    json_field<&core::HibpHashParts::suffix>("suffix"),
};
constexpr JsonRecord<core::HibpHashParts> hibp_record{"HibpHashParts", hibp_fields};

constexpr JsonField<ImportOutcome> import_fields[] = {
    json_field<&ImportOutcome::added>("added"),
    json_field<&ImportOutcome::vault>("vault"),
};
constexpr JsonRecord<ImportOutcome> import_record{"ImportOutcome", import_fields};

// The array form of a record, the one its readers accept besides the object: the values in field order.
template <class Out = std::string, class Record>
Out record_array(const JsonRecord<Record>& record, const Record& value) {
    // Out is the buffer the text is built in, so a record with secrets is written straight into a
    // SecretBuffer and never passes through a std::string.
    Out out;
    core::write_record_as(out, record, value, core::array_layout);
    return out;
}

template <class T>
std::string scalar(const T& value) {
    std::string out;
    core::JsonCodec<T>::write(out, value);
    return out;
}

}  // namespace

std::string null_answer() { return "null"; }
std::string bool_answer(bool value) { return scalar(value); }
std::string text_answer(const std::string& text) { return scalar(text); }
core::SecretBuffer json_answer(core::SecretBuffer& json) { return std::move(json); }
// The test is for presence, not for value: a count of 0 gives "0", and only an empty optional
// gives null.
std::string count_answer(const std::optional<std::uint64_t>& count) { return count ? scalar(*count) : null_answer(); }

core::SecretBuffer vault_answer(core::Vault& vault) {
    // The guard's destructor runs after the return value has been built, so the text is complete
    // before the vault is wiped. It also wipes the vault if the writing throws.
    const core::WipeVaultOnExit wipe_answered(vault);
    return core::vault_to_secret_json(vault);
}

std::string device_answer(const std::optional<PairedDeviceInfo>& device) {
    return device ? device->to_json() : null_answer();
}

std::string totp_answer(const core::TotpCode& code) { return record_array(totp_record, code); }
std::string hibp_hashes_answer(const core::HibpHashParts& parts) { return record_array(hibp_record, parts); }
core::SecretBuffer import_answer(const ImportOutcome& outcome) {
    return record_array<core::SecretBuffer>(import_record, outcome);
}

}  // namespace tarvek::backend
