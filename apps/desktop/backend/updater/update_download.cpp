/*
 * Streams the HTTPS body piece by piece into one file, counting and hashing the same bytes on the
 * way. The function handed to https_get does the work: it tests the bound, creates the file at the
 * first piece, updates size and digest, then writes. Causes found there are kept in locals outside
 * it, so that each gets its own text once the transfer has returned.
 */
#include "apps/desktop/backend/updater/update_download.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "apps/desktop/backend/updater/https_get.h"

namespace tarvek::backend {

namespace {

constexpr const char* grew_past_size = "O instalador recebido passou do tamanho anunciado no manifesto; nada foi instalado.";

// write may take fewer bytes than it was given, so the loop drops what was stored and goes on with
// the rest. An empty piece returns at once.
AppResult<void> write_piece(int fd, std::string_view piece) {
    while (!piece.empty()) {
        const ssize_t written = ::write(fd, piece.data(), piece.size());
        // A signal came before anything was written: the same bytes are tried again.
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return core::make_unexpected(system_error_text(errno));
        piece.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

AppResult<DownloadedSetup> download_installer(const std::string& url, const PrivateFolder& folder,
                                              const UpdaterSettings& settings,
                                              const SetupManifest& manifest) {
    const std::uint64_t bound = std::min(manifest.size, settings.max_setup_size);
    // The file is created once the server has answered with a body, as an earlier failure touches nothing.
    std::optional<OwnedFd> file;
    std::string create_error;
    bool too_long = false;
    DownloadedSetup setup{.path = folder.path() / setup_file_name, .size = 0, .sha256 = {}};
    Sha256Stream digest;
    auto fetched = https_get(
        {.url = url, .limit = settings.download_limit, .ca_file = settings.ca_file},
        [&](std::string_view piece) -> AppResult<void> {
            // Subtracting cannot wrap, as setup.size never passes bound. With bound 102400 and
            // 100000 bytes stored, a piece of 2400 passes and one of 2401 is refused before it is
            // written.
            if (piece.size() > bound - setup.size) {
                too_long = true;
                return core::make_unexpected(std::string(grew_past_size));
            }
            if (!file) {
                auto created = folder.create_file(setup_file_name);
                if (!created) {
                    create_error = created.error();
                    return core::make_unexpected(created.error());
                }
                file = std::move(created).value();
            }
            setup.size += piece.size();
            digest.update(piece);
            return write_piece(file->get(), piece);
        });
    // The two causes noted by the receiving function come before fetched, or their texts would be
    // lost in the general one.
    if (too_long) return core::make_unexpected(std::string(grew_past_size));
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
    setup.sha256 = digest.finish();
    return setup;
}

}  // namespace tarvek::backend
