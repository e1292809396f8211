#include "apps/desktop/backend/updater/update_download.h"

#include <unistd.h>

#include <cerrno>
#include <optional>

#include "apps/desktop/backend/updater/https_get.h"

namespace tarvek::backend {

namespace {

constexpr std::size_t max_signature_size = 4096;

core::Result<void, std::string> write_piece(int fd, std::string_view piece) {
    while (!piece.empty()) {
        const ssize_t written = ::write(fd, piece.data(), piece.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return core::make_unexpected(system_error_text(errno));
        piece.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

core::Result<std::filesystem::path, std::string> download_installer(const std::string& url, const PrivateFolder& folder,
                                                                    const UpdaterSettings& settings) {
    // The file is created once the server has answered with a body, as an earlier failure touches nothing.
    std::optional<OwnedFd> file;
    std::string create_error;
    auto fetched = https_get(
        {.url = url, .limit = settings.download_limit, .ca_file = settings.ca_file},
        [&](std::string_view piece) -> core::Result<void, std::string> {
            if (!file) {
                auto created = folder.create_file(setup_file_name);
                if (!created) {
                    create_error = created.error();
                    return core::make_unexpected(created.error());
                }
                file = std::move(created).value();
            }
            return write_piece(file->get(), piece);
        });
    if (!create_error.empty()) return core::make_unexpected("Não foi possível criar o arquivo temporário: " + create_error);
    if (!fetched) {
        const auto& error = fetched.error();
        return core::make_unexpected(
            (error.stage == HttpsStage::before_body ? "Falha no download da atualização: " : "Falha ao salvar o instalador: ") +
            error.text);
    }
    if (!file) {
        // An empty body: still a file, which the size test refuses.
        auto created = folder.create_file(setup_file_name);
        if (!created) return core::make_unexpected("Não foi possível criar o arquivo temporário: " + created.error());
    }
    return folder.path() / setup_file_name;
}

core::Result<std::vector<std::uint8_t>, std::string> download_signature(const std::string& url,
                                                                       const UpdaterSettings& settings) {
    std::vector<std::uint8_t> bytes;
    auto fetched = https_get({.url = url, .limit = settings.check_limit, .ca_file = settings.ca_file},
                             [&bytes](std::string_view piece) -> core::Result<void, std::string> {
                                 if (bytes.size() + piece.size() > max_signature_size)
                                     return core::make_unexpected(std::string("a assinatura é grande demais"));
                                 bytes.insert(bytes.end(), piece.begin(), piece.end());
                                 return {};
                             });
    if (!fetched) return core::make_unexpected(std::move(fetched).error().text);
    return bytes;
}

}  // namespace tarvek::backend
