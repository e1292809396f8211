/*
 * Carries one update through three stages that share an Installation: prepare on the caller's
 * thread, download on the blocking pool, install_downloaded back on the runtime. A stage starts
 * only after the one before has succeeded, so the shared state is used by one thread at a time and
 * needs no lock. Failures the stages return go through end, which drops the download folder and
 * answers. Success leads to a timer and the end_process hook instead.
 */
#include "apps/desktop/backend/updater/update_install.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

#include <boost/asio/steady_timer.hpp>

#include "apps/desktop/backend/updater/private_folder.h"
#include "apps/desktop/backend/updater/program_file.h"
#include "apps/desktop/backend/updater/restart_waiter.h"
#include "apps/desktop/backend/updater/update_download.h"
#include "apps/desktop/backend/updater/setup_manifest.h"
#include "apps/desktop/backend/updater/version.h"

namespace tarvek::backend {

namespace {

using Failure = core::Unexpected<std::string>;

constexpr auto end_delay = std::chrono::milliseconds(500);

Failure fail(std::string text) { return core::make_unexpected(std::move(text)); }

// Everything one call carries from step to step.
struct Installation {
    Installation(Runtime& runtime, UpdaterSettings settings, std::string url, CommandDone done, InstallHooks hooks)
        : runtime(runtime), settings(std::move(settings)), url(std::move(url)), done(std::move(done)), hooks(std::move(hooks)) {}

    // Held by reference: the runtime must outlive the call, whose later stages and timer run on
    // it.
    Runtime& runtime;
    UpdaterSettings settings;
    std::string url;
    CommandDone done;
    InstallHooks hooks;
    std::filesystem::path program;
    std::optional<PrivateFolder> folder;
    DownloadedSetup download;
};

using Shared = std::shared_ptr<Installation>;

// The download folder goes before the answer, so nothing of ours is left once the caller hears.
void end(const Shared& call, Failure failure) {
    // Does nothing when the folder was not created yet, or was already dropped after the program
    // was replaced.
    call->folder.reset();
    call->done(std::move(failure));
}

// Needs no network. The folder comes last, so a refusal by an earlier check has created nothing.
// As this runs on the caller's thread, done can be called before install_app_update returns.
AppResult<void> prepare(Installation& call) {
    // The whole text must match: the official address with "?x=1" added, or with http for https,
    // is refused.
    if (call.url != setup_url(call.settings))
        return fail("Endereço de atualização recusado: só o instalador oficial da Tarvek pode ser instalado.");
    auto program = call.hooks.program_path();
    if (!program) return fail("Não foi possível localizar o executável atual: " + program.error());
    call.program = std::move(program).value();
    if (auto replaceable = check_program_replaceable(call.program); !replaceable) return replaceable;
    if (call.settings.signing_key.empty())
        return fail("Esta versão não tem chave para verificar atualizações; instale a nova versão pelo site de downloads.");
    auto folder = PrivateFolder::create();
    if (!folder) return fail("Não foi possível criar o arquivo temporário: " + folder.error());
    call.folder.emplace(std::move(folder).value());
    return {};
}

// What the manifest promises, before a byte of the setup program is fetched.
AppResult<void> check_manifest(const Installation& call, const SetupManifest& manifest) {
    // Strictly newer: over 1.0.2, a manifest for 1.0.2 or 1.0.1 is refused even if its signature
    // is right, so an old manifest cannot take the program back.
    if (!is_newer_version(manifest.version, call.settings.current_version))
        return fail("A versão oferecida (" + manifest.version + ") não é mais nova que a instalada (" +
                    call.settings.current_version + "); nada foi instalado.");
    if (manifest.size < min_setup_size) return fail("O arquivo baixado parece corrompido ou incompleto.");
    // Past this test the size is within the cap, so download_installer's bound is the announced
    // size itself.
    if (manifest.size > call.settings.max_setup_size)
        return fail("O instalador anunciado tem " + std::to_string(manifest.size) + " bytes, mais que o máximo aceito de " +
                    std::to_string(call.settings.max_setup_size) + " bytes; nada foi instalado.");
    return {};
}

// Blocking pool: the signed manifest, then the setup program, compared with it.
AppResult<void> download(Installation& call) {
    auto manifest = fetch_setup_manifest(call.settings);
    if (!manifest) return fail(std::move(manifest).error());
    if (auto fits = check_manifest(call, *manifest); !fits) return fits;
    auto file = download_installer(call.url, *call.folder, call.settings, *manifest);
    if (!file) return fail(std::move(file).error());
    call.download = std::move(file).value();
    // Only a body shorter than announced gets here, since a longer one was stopped while
    // streaming. Testing size before digest gives it the more exact text.
    if (call.download.size != manifest->size)
        return fail("O instalador recebido tem " + std::to_string(call.download.size) + " bytes, e não os " +
                    std::to_string(manifest->size) + " anunciados no manifesto; nada foi instalado.");
    if (call.download.sha256 != manifest->sha256)
        return fail("O instalador recebido não confere com o resumo SHA-256 do manifesto; nada foi instalado.");
    return {};
}

// Worker: checks, the new program in place, the waiter, then the end of the process.
void install_downloaded(const Shared& call) {
    // Exactly the bytes that were verified go in, whatever happens to the download file meanwhile.
    if (auto replaced = replace_program(call->program, call->download.path, call->download.sha256); !replaced)
        return end(call, fail("Falha ao instalar a atualização: " + replaced.error()));
    // Must go before the timer: the normal end_process leaves through _Exit, which runs no
    // destructors, and the folder would stay on disk.
    call->folder.reset();
    auto waiter = start_restart_waiter(call->program);
    // The new program is already in place here, so this failure concerns the restart only.
    if (!waiter) return end(call, fail("Falha ao iniciar atualizador: " + waiter.error()));

    // The handler holds the timer and the signal. A timer destroyed on return would be cancelled
    // and fire its handler at once, and a signal closed early would let the waiter start the new
    // program while this process still runs.
    auto timer = std::make_shared<boost::asio::steady_timer>(call->runtime.io_context(), end_delay);
    auto signal = std::make_shared<OwnedFd>(std::move(waiter).value());
    timer->async_wait([call, timer, signal](const boost::system::error_code&) {
        call->hooks.end_process(std::move(*signal));
        call->done(core::SecretBuffer("null"));
    });
}

}  // namespace

InstallHooks process_install_hooks() {
    return {
        .program_path = running_program_path,
        .end_process =
            [](OwnedFd signal) {
                (void)signal.release();  // closed by the end of the process
                // _Exit does not flush the C streams, so buffered output would be lost without
                // this.
                std::fflush(nullptr);
                std::_Exit(0);
            },
    };
}

void install_app_update(Runtime& runtime, const UpdaterSettings& settings, const std::string& download_url,
                        CommandDone done, InstallHooks hooks) {
    // Owns copies of the settings and the address, since the caller's may be gone when the later
    // stages run.
    auto call = std::make_shared<Installation>(runtime, settings, download_url, std::move(done), std::move(hooks));
    if (auto prepared = prepare(*call); !prepared) return end(call, fail(std::move(prepared).error()));

    runtime.spawn_blocking([call] {
        AppResult<void> downloaded;
        // An exception becomes an ordinary failure, so the caller still gets an answer and the
        // folder is still removed.
        try {
            downloaded = download(*call);
        } catch (const std::exception& failure) {
            downloaded = fail("Erro de execução: " + std::string(failure.what()));
        }
        call->runtime.spawn([call, downloaded] {
            if (!downloaded) return end(call, fail(downloaded.error()));
            install_downloaded(call);
        });
    });
}

}  // namespace tarvek::backend
