#pragma once
// JSON codecs of the vault model's own value types: UUIDs, date-times and the three enumerations
// (ItemCategory, VaultFolder, ItemData), for the field tables of core/json/json_fields.h.
//
// Enumerations are a bare name ("Login") or an object with exactly one member ({"Custom": "Bank"});
// the text reader calls anything else a syntax error ("expected value"), the value reader an
// invalid type ("string or map") or an invalid value ("map with a single key").
// Each reader is one template, instantiated for TextReader and ValueReader in model_codecs.cpp, and
// each writer one, instantiated for std::string and SecretBuffer.

#include <string>

#include "core/json/json_fields.h"
#include "core/models/vault.h"

namespace tarvek::core {

template <>
struct JsonCodec<Uuid> {
    static constexpr bool optional = false;
    template <JsonReader R>
    static JsonStatus read(R& reader, Uuid& out);
    template <class Out>
    static void write(Out& out, const Uuid& value);
};

template <>
struct JsonCodec<DateTime> {
    static constexpr bool optional = false;
    template <JsonReader R>
    static JsonStatus read(R& reader, DateTime& out);
    template <class Out>
    static void write(Out& out, const DateTime& value);
};

template <>
struct JsonCodec<ItemCategory> {
    static constexpr bool optional = false;
    template <JsonReader R>
    static JsonStatus read(R& reader, ItemCategory& out);
    template <class Out>
    static void write(Out& out, ItemCategory value);
};

template <>
struct JsonCodec<VaultFolder> {
    static constexpr bool optional = false;
    template <JsonReader R>
    static JsonStatus read(R& reader, VaultFolder& out);
    template <class Out>
    static void write(Out& out, const VaultFolder& value);
};

// A whole vault as a field of another record (an answer that carries the open vault); the same table
// as vault_json's.
template <>
struct JsonCodec<Vault> {
    static constexpr bool optional = false;
    template <JsonReader R>
    static JsonStatus read(R& reader, Vault& out);
    template <class Out>
    static void write(Out& out, const Vault& value);
};

template <>
struct JsonCodec<ItemData> {
    static constexpr bool optional = false;
    template <JsonReader R>
    static JsonStatus read(R& reader, ItemData& out);
    template <class Out>
    static void write(Out& out, const ItemData& value);
};

}  // namespace tarvek::core
