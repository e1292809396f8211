/*
 * Runs the update check in two hops: the blocking pool fetches the manifest and builds the result,
 * then a second task on the runtime hands that result to the callback. The runtime is captured by
 * reference, so it must outlive both tasks.
 */
#include "apps/desktop/backend/commands/update_commands.h"

#include <exception>
#include <memory>
#include <optional>

#include "apps/desktop/backend/updater/update_info.h"
#include "apps/desktop/backend/updater/update_manifest.h"

namespace tarvek::backend {

namespace {

// The sense is inverted: an empty answer means the program file can be replaced, and a text says
// why it cannot.
std::optional<std::string> install_blocked(const ProgramPath& program_path) {
    auto program = program_path();
    if (!program) return "Não foi possível localizar o executável atual: " + program.error();
    if (auto replaceable = check_program_replaceable(*program); !replaceable) return replaceable.error();
    return std::nullopt;
}

}  // namespace

void check_app_update(Runtime& runtime, const UpdaterSettings& settings, CommandDone done, ProgramPath program_path) {
    auto shared_done = std::make_shared<CommandDone>(std::move(done));
    runtime.spawn_blocking([&runtime, settings, shared_done, program_path = std::move(program_path)] {
        // Declared outside the try block so the answering task can take it; success, a failed
        // fetch and a caught exception each overwrite this empty error.
        AppResult<UpdateInfo> checked = core::make_unexpected(std::string());
        try {
            auto fetched = fetch_update_manifest(version_file_url(settings), settings);
            if (!fetched) {
                checked = core::make_unexpected(std::move(fetched).error());
            } else {
                auto info = make_update_info(settings.current_version, *fetched, setup_url(settings));
                // A blocked install does not fail the check: the reason travels inside the update
                // info.
                if (info.has_update) info.install_blocked = install_blocked(program_path);
                checked = std::move(info);
            }
        } catch (const std::exception& failure) {
            checked = core::make_unexpected("Erro de tarefa assíncrona: " + std::string(failure.what()));
        }
        runtime.spawn([shared_done, checked = std::move(checked)] {
            if (!checked) return (*shared_done)(core::make_unexpected(checked.error()));
            (*shared_done)(core::SecretBuffer(update_info_to_json(*checked)));
        });
    });
}

}  // namespace tarvek::backend
