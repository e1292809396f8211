#pragma once
// The vault model: plain records holding one vault in memory. JSON keys are the field names.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/date_time.h"
#include "core/wiping_allocator.h"
#include "core/models/boxed.h"
#include "core/uuid.h"

namespace tarvek::core {

struct LoginPayload {
    std::string username;
    std::string password;
    std::string url;
    std::optional<std::string> totp_secret;

    friend bool operator==(const LoginPayload&, const LoginPayload&) = default;
};

struct WifiPayload {
    std::string ssid;
    std::string password;
    std::string security;
    bool hidden = false;

    friend bool operator==(const WifiPayload&, const WifiPayload&) = default;
};

struct CreditCardPayload {
    std::string cardholder_name;
    std::string card_number;
    std::string expiration_month;
    std::string expiration_year;
    std::string cvv;
    std::string brand;
    std::optional<std::string> pin;

    friend bool operator==(const CreditCardPayload&, const CreditCardPayload&) = default;
};

struct PersonalDocumentPayload {
    std::string doc_type;
    std::string number;
    std::string full_name;
    std::optional<std::string> issuing_agency;
    std::optional<std::string> issue_date;       // as typed, never parsed
    std::optional<std::string> expiration_date;  // as typed, never parsed

    friend bool operator==(const PersonalDocumentPayload&, const PersonalDocumentPayload&) = default;
};

struct SecureNotePayload {
    std::string content;

    friend bool operator==(const SecureNotePayload&, const SecureNotePayload&) = default;
};

struct AddressPayload {
    std::string recipient_name;
    std::string street;
    std::string number;
    std::optional<std::string> complement;
    std::string neighborhood;
    std::string city;
    std::string state;
    std::string zip_code;
    std::string country;
    std::optional<std::string> phone;

    friend bool operator==(const AddressPayload&, const AddressPayload&) = default;
};

struct PasskeyPayload {
    std::string rp_id;
    std::string user_name;
    std::string credential_id;
    std::string authenticator_type;
    std::string created_at;  // free text, not a date-time

    friend bool operator==(const PasskeyPayload&, const PasskeyPayload&) = default;
};

struct SecureFilePayload {
    std::string file_name;
    std::uint64_t file_size = 0;
    std::string mime_type;
    std::optional<std::string> file_hash;
    std::optional<std::string> blob_data;

    friend bool operator==(const SecureFilePayload&, const SecureFilePayload&) = default;
};

// The kind of an item. The order is the order of ItemData's alternatives.
enum class ItemCategory {
    login,
    wifi,
    credit_card,
    personal_document,
    secure_note,
    address,
    passkey,
    secure_file,
};

// The JSON names of the kinds ("Login", "Wifi", ...), indexed by ItemCategory.
inline constexpr std::array<std::string_view, 8> item_category_names = {
    "Login", "Wifi", "CreditCard", "PersonalDocument", "SecureNote", "Address", "Passkey", "SecureFile",
};

inline std::string_view item_category_name(ItemCategory category) {
    return item_category_names[static_cast<std::size_t>(category)];
}

// One alternative per ItemCategory, in the same order; the alternative's index is the kind. The kinds
// larger than a login are held out of line, so each item is a third smaller.
using ItemData = std::variant<LoginPayload, WifiPayload, Boxed<CreditCardPayload>, Boxed<PersonalDocumentPayload>,
                              SecureNotePayload, Boxed<AddressPayload>, Boxed<PasskeyPayload>, Boxed<SecureFilePayload>>;

inline ItemCategory item_data_category(const ItemData& data) { return static_cast<ItemCategory>(data.index()); }

enum class FolderKind { personal, family, finance, work, custom };

// The JSON names of the folder kinds, indexed by FolderKind.
inline constexpr std::array<std::string_view, 5> folder_kind_names = {"Personal", "Family", "Finance", "Work", "Custom"};

// A built-in folder, or a custom folder with its name. A custom folder named "Work" is not the built-in Work.
struct VaultFolder {
    FolderKind kind = FolderKind::personal;
    std::string custom_name;  // only meaningful for FolderKind::custom

    static VaultFolder builtin(FolderKind kind) { return VaultFolder{kind, {}}; }
    static VaultFolder custom(std::string name) { return VaultFolder{FolderKind::custom, std::move(name)}; }

    friend bool operator==(const VaultFolder& a, const VaultFolder& b) {
        return a.kind == b.kind && (a.kind != FolderKind::custom || a.custom_name == b.custom_name);
    }
};

struct VaultItem {
    Uuid id;
    std::string title;
    ItemCategory category = ItemCategory::login;  // need not match the alternative of data
    VaultFolder folder;
    bool favorite = false;
    std::optional<std::string> notes;
    std::vector<std::string> tags;
    ItemData data;
    DateTime created_at;
    DateTime updated_at;

    friend bool operator==(const VaultItem&, const VaultItem&) = default;
};

// A room the items outgrow is wiped before it is given back, as the items moved out of it keep their
// short texts there.
using VaultItems = std::vector<VaultItem, WipingAllocator<VaultItem>>;

struct Vault {
    Uuid id;
    std::string name;
    std::uint32_t version = 1;
    VaultItems items;
    DateTime created_at;
    DateTime updated_at;

    friend bool operator==(const Vault&, const Vault&) = default;
};

}  // namespace tarvek::core
