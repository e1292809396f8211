#pragma once
// A fresh folder of our own (mode 0700, a new random name) in the temporary folder, for downloads
// that another local user must not be able to plant, link or swap. Removed with its files at the end.

#include <filesystem>
#include <string>
#include <string_view>

#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/updater/owned_fd.h"
#include "core/result.h"

namespace tarvek::backend {

class PrivateFolder {
public:
    // The error is the system's text.
    static AppResult<PrivateFolder> create();

    PrivateFolder(PrivateFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    PrivateFolder& operator=(PrivateFolder&&) = delete;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder();

    const std::filesystem::path& path() const { return path_; }

    // A new file in the folder, write-only, mode 0600; never an existing file or a link.
    AppResult<OwnedFd> create_file(std::string_view name) const;

private:
    explicit PrivateFolder(std::filesystem::path path) : path_(std::move(path)) {}

    std::filesystem::path path_;
};

// The text of errno's current value.
std::string system_error_text(int error);

}  // namespace tarvek::backend
