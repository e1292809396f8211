/*
 * Picks the data directory from an ordered list of candidates, each of which counts only when it
 * is an absolute path. The overload that takes lookups holds the rules and reaches the system only
 * through them; the one without arguments supplies getenv and the password database. The folder is
 * neither created nor checked here.
 */
#include "apps/desktop/main/data_directory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace tarvek::app {
namespace {

// A relative value would put the vault wherever the program happened to start.
std::optional<std::filesystem::path> absolute_path(const std::optional<std::string>& value) {
    if (!value || value->empty() || value->front() != '/') return std::nullopt;
    return std::filesystem::path(*value);
}

std::optional<std::string> home_from_password_database() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no size, and 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is not an error for getpwuid_r: it returns 0 and leaves found null,
    // so both need checking.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr) {
        return std::nullopt;
    }
    // pw_dir points into buffer, so the text is copied before the buffer is freed.
    return std::string(found->pw_dir);
}

}  // namespace

std::optional<std::filesystem::path> find_data_directory(const EnvironmentLookup& environment,
                                                         const HomeLookup& password_database_home) {
    const std::filesystem::path program_folder = std::filesystem::path("tarvek") / "passwords";
    if (auto data_home = absolute_path(environment("XDG_DATA_HOME"))) return *data_home / program_folder;
    auto home = absolute_path(environment("HOME"));
    // The password database is asked only when HOME is unset, empty or relative.
    if (!home) home = absolute_path(password_database_home());
    if (!home) return std::nullopt;
    return *home / ".local" / "share" / program_folder;
}

std::optional<std::filesystem::path> find_data_directory() {
    return find_data_directory(
        [](const char* name) -> std::optional<std::string> {
            const char* value = std::getenv(name);
            if (value == nullptr) return std::nullopt;
            return std::string(value);
        },
        home_from_password_database);
}

}  // namespace tarvek::app
