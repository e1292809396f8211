#pragma once
// The maker's version file, fetched.

#include <cstddef>
#include <string>

#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/updater/update_settings.h"
#include "apps/desktop/backend/updater/version_file.h"
#include "core/result.h"

namespace tarvek::backend {

// The most of a version file that is read; it holds two short texts.
inline constexpr std::size_t max_version_file_bytes = 64 * 1024;

// Blocking: one GET of the address under the check's time limit, the body read as one JSON value of at
// most max_version_file_bytes whose published version is a short version text. Fails with
// "Falha ao conectar ao servidor de atualizações: {}" before the body, "Resposta inválida do servidor: {}"
// for the body.
AppResult<VersionFile> fetch_update_manifest(const std::string& url, const UpdaterSettings& settings);

}  // namespace tarvek::backend
