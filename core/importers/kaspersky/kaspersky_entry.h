#pragma once
// One entry of a plain-text export, gathered line by line, and the section it stands in.

#include <optional>
#include <string>

namespace tarvek::core {

// The part of the export an entry stands in; it decides the kind of item the entry becomes.
enum class KasperskySection { none, websites, applications, cards, addresses, notes };

struct KasperskyEntry {
    std::string name;
    std::string url;
    std::string login;
    std::string password;
    std::string comment;
    std::optional<std::string> totp;
    std::string cardholder;
    std::string card_number;
    std::string month;
    std::string year;
    std::string cvv;
    std::optional<std::string> pin;
    std::string recipient;
    std::string street;
    std::string number;
    std::optional<std::string> complement;
    std::string district;
    std::string city;
    std::string state;
    std::string zip;
    std::string country = "Brasil";  // an entry without a country line is taken to be in Brazil
    std::optional<std::string> phone;
};

// Back to the state of a fresh entry, ready for the next one.
void reset_kaspersky_entry(KasperskyEntry& entry);

}  // namespace tarvek::core
