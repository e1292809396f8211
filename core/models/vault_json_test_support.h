#pragma once
// Builders of vault JSON texts for the reader tests: a valid vault with one login item, in which a
// test swaps, adds or drops single members.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvek::core::testing {

using Members = std::vector<std::pair<std::string, std::string>>;  // key, JSON value text

inline constexpr std::string_view test_id = "\"6ba7b810-9dad-11d1-80b4-00c04fd430c8\"";
inline constexpr std::string_view test_time = "\"2024-05-01T12:00:00Z\"";
inline constexpr std::string_view login_data = R"({"Login":{"username":"u","password":"p","url":"https://a.com","totp_secret":null}})";

inline Members default_item() {
    return {{"id", std::string(test_id)},     {"title", "\"T\""},        {"category", "\"Login\""},
            {"folder", "\"Personal\""},       {"favorite", "false"},     {"notes", "null"},
            {"tags", "[]"},                   {"data", std::string(login_data)},
            {"created_at", std::string(test_time)}, {"updated_at", std::string(test_time)}};
}

inline Members default_vault(const std::string& items) {
    return {{"id", std::string(test_id)}, {"name", "\"V\""}, {"version", "1"},
            {"items", items},             {"created_at", std::string(test_time)},
            {"updated_at", std::string(test_time)}};
}

inline std::string object_of(const Members& members) {
    std::string out = "{";
    for (const auto& [key, value] : members) {
        if (out.size() > 1) out += ',';
        out += '"' + key + "\":" + value;
    }
    return out + "}";
}

// Replaces the member `key` (appends it when absent); nullopt drops it.
inline Members with(Members members, std::string_view key, std::optional<std::string_view> value) {
    for (auto it = members.begin(); it != members.end(); ++it) {
        if (it->first != key) continue;
        if (value) {
            it->second = std::string(*value);
        } else {
            members.erase(it);
        }
        return members;
    }
    if (value) members.emplace_back(std::string(key), std::string(*value));
    return members;
}

inline std::string vault_with_items(const std::string& items) { return object_of(default_vault(items)); }
inline std::string vault_with_item(const std::string& item) { return vault_with_items("[" + item + "]"); }
inline std::string vault_with_item_member(std::string_view key, std::optional<std::string_view> value) {
    return vault_with_item(object_of(with(default_item(), key, value)));
}
inline std::string vault_with_member(std::string_view key, std::optional<std::string_view> value) {
    return object_of(with(default_vault("[" + object_of(default_item()) + "]"), key, value));
}
inline std::string vault_with_data(std::string_view data) { return vault_with_item_member("data", data); }
inline std::string vault_with_payload(std::string_view kind, std::string_view payload) {
    return vault_with_data("{\"" + std::string(kind) + "\":" + std::string(payload) + "}");
}

}  // namespace tarvek::core::testing

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/models/vault_json.h"

namespace tarvek::core::testing {

// One row of the reader tables: a vault text and what each reader makes of it.
struct ReaderCase {
    std::string name;
    std::string text;
    std::string text_error;   // the text reader's message; empty when it reads
    std::string value_error;  // the value reader's message; empty when it reads
    std::string written = {}; // when both read: a piece the written-back vault must contain
};

inline void PrintTo(const ReaderCase& row, std::ostream* os) { *os << row.name; }

inline const std::string unparsable = "<not JSON for the bridge>";

// The message of the reader's error, or "" and the vault written back.
inline std::pair<std::string, std::string> read_text(const std::string& text) {
    auto vault = parse_vault_json(text);
    if (!vault) {
        EXPECT_TRUE(vault.error().position.has_value());
        return {vault.error().message, ""};
    }
    return {"", vault_to_json(*vault)};
}

inline std::pair<std::string, std::string> read_value(const std::string& text) {
    const auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return {unparsable, ""};
    auto vault = vault_from_json_value(value);
    if (!vault) {
        EXPECT_FALSE(vault.error().position.has_value());
        return {vault.error().message, ""};
    }
    return {"", vault_to_json(*vault)};
}

class VaultReaders : public ::testing::TestWithParam<ReaderCase> {};

}  // namespace tarvek::core::testing
