#include "apps/desktop/backend/updater/update_manifest.h"

#include "apps/desktop/backend/updater/https_get.h"

namespace tarvek::backend {

namespace {

constexpr const char* connect_failed = "Falha ao conectar ao servidor de atualizações: ";
constexpr const char* invalid_answer = "Resposta inválida do servidor: ";

}  // namespace

AppResult<VersionFile> fetch_update_manifest(const std::string& url, const UpdaterSettings& settings) {
    std::string body;
    auto fetched = https_get({.url = url, .limit = settings.check_limit, .ca_file = settings.ca_file},
                             [&body](std::string_view piece) -> AppResult<void> {
                                 body.append(piece);
                                 return {};
                             });
    if (!fetched) {
        const auto& error = fetched.error();
        return core::make_unexpected((error.stage == HttpsStage::before_body ? connect_failed : invalid_answer) + error.text);
    }
    auto file = read_version_file(body);
    if (!file) return core::make_unexpected(invalid_answer + core::json_error_text(file.error()));
    return std::move(file).value();
}

}  // namespace tarvek::backend
