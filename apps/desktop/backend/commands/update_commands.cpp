#include "apps/desktop/backend/commands/update_commands.h"

#include <exception>
#include <memory>

#include "apps/desktop/backend/updater/update_info.h"
#include "apps/desktop/backend/updater/update_manifest.h"

namespace tarvek::backend {

void check_app_update(Runtime& runtime, const UpdaterSettings& settings, CommandDone done) {
    auto shared_done = std::make_shared<CommandDone>(std::move(done));
    runtime.spawn_blocking([&runtime, settings, shared_done] {
        core::Result<VersionFile, std::string> fetched = core::make_unexpected(std::string());
        try {
            fetched = fetch_update_manifest(version_file_url(settings), settings);
        } catch (const std::exception& failure) {
            fetched = core::make_unexpected("Erro de tarefa assíncrona: " + std::string(failure.what()));
        }
        runtime.spawn([settings, shared_done, fetched = std::move(fetched)] {
            if (!fetched) return (*shared_done)(core::make_unexpected(fetched.error()));
            (*shared_done)(update_info_to_json(make_update_info(settings.current_version, *fetched, setup_url(settings))));
        });
    });
}

}  // namespace tarvek::backend
