#pragma once
// Where the program keeps its files: $XDG_DATA_HOME/tarvek/passwords when XDG_DATA_HOME
// is absolute, else $HOME/.local/share/tarvek/passwords, HOME taken from the environment or else from
// the password database.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tarvek::app {

// Reads an environment variable; absent when unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
// The user's home from the password database; absent when there is none.
using HomeLookup = std::function<std::optional<std::string>()>;

// The data directory, or absent when none can be determined (no usable home at all).
std::optional<std::filesystem::path> find_data_directory(const EnvironmentLookup& environment,
                                                         const HomeLookup& password_database_home);

// The same for this process: its environment and its user's entry in the password database.
std::optional<std::filesystem::path> find_data_directory();

}  // namespace tarvek::app
