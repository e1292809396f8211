/*
 * Downloads the version file into memory, parses it and passes it on only when its published
 * version, if there is one, is digits and dots. The body arrives in pieces through a callback that
 * can refuse more of it; the whole text then goes to read_version_file and is_short_version_text.
 * Each failure becomes one text for the user, with a prefix that tells a failed connection from a
 * bad answer.
 */
#include "apps/desktop/backend/updater/update_manifest.h"

#include "apps/desktop/backend/updater/https_get.h"
#include "apps/desktop/backend/updater/version.h"

namespace tarvek::backend {

namespace {

constexpr const char* connect_failed = "Falha ao conectar ao servidor de atualizações: ";
constexpr const char* invalid_answer = "Resposta inválida do servidor: ";

}  // namespace

AppResult<VersionFile> fetch_update_manifest(const std::string& url, const UpdaterSettings& settings) {
    std::string body;
    auto fetched = https_get({.url = url, .limit = settings.check_limit, .ca_file = settings.ca_file},
                             [&body](std::string_view piece) -> AppResult<void> {
                                 // body never grows past the cap, so this subtraction cannot wrap
                                 // below zero. With 65000 bytes held of 65536, a piece of 536 is
                                 // taken and one of 537 is refused before it is appended.
                                 if (piece.size() > max_version_file_bytes - body.size())
                                     return core::make_unexpected("o arquivo de versão passa de " +
                                                                  std::to_string(max_version_file_bytes / 1024) + " KiB");
                                 body.append(piece);
                                 return {};
                             });
    if (!fetched) {
        const auto& error = fetched.error();
        return core::make_unexpected((error.stage == HttpsStage::before_body ? connect_failed : invalid_answer) + error.text);
    }
    auto file = read_version_file(body);
    if (!file) return core::make_unexpected(invalid_answer + core::json_error_text(file.error()));
    // The version goes on to the page as it is written.
    if (file->latest_version && !is_short_version_text(*file->latest_version))
        return core::make_unexpected(std::string(invalid_answer) +
                                     "a versão publicada não é um número de versão (dígitos e pontos, até " +
                                     std::to_string(max_version_text) + " caracteres)");
    return std::move(file).value();
}

}  // namespace tarvek::backend
