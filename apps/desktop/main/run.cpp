#include "apps/desktop/main/run.h"

#include <algorithm>
#include <csignal>
#include <iostream>
#include <optional>
#include <string>

#include <unistd.h>

#include "apps/desktop/assets/embedded_assets.h"
#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/app_state.h"
#include "apps/desktop/backend/command_queue.h"
#include "apps/desktop/backend/data_folder_lock.h"
#include "apps/desktop/backend/descriptor_limit.h"
#include "apps/desktop/backend/dispatch.h"
#include "apps/desktop/backend/fatal.h"
#include "apps/desktop/backend/log.h"
#include "apps/desktop/backend/runtime.h"
#include "apps/desktop/backend/url_launcher.h"
#include "apps/desktop/main/data_directory.h"
#include "apps/desktop/main/private_data_directory.h"
#include "apps/desktop/main/startup_thread.h"
#include "apps/desktop/server/local_server.h"
#include "apps/desktop/shell/app_context.h"
#include "apps/desktop/shell/shell_app.h"

namespace tarvek::app {
namespace {

[[noreturn]] void fatal_with_cause(const std::string& message, const std::string& cause) {
    backend::fatal_error(cause.empty() ? message : message + ": " + cause);
}

bool is_command_name(const std::string& name) {
    const auto names = backend::command_names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

AppContext build_context_on_startup_thread() {
    std::optional<backend::AppResult<AppContext>> built;
    auto started = run_on_startup_thread("app-context", startup_stack_bytes,
                                         [&built] { built.emplace(build_app_context(embedded_assets())); });
    if (!started) fatal_with_cause("unable to create thread with 8MiB stack", started.error());
    if (!*built) fatal_with_cause("O contexto do aplicativo falhou ao ser montado", built->error());
    return std::move(**built);
}

}  // namespace

int run(RunOptions options) {
    // A peer that closes its socket must cost a failed write, never the process; so must a write past the
    // file size limit (a save then fails with EFBIG and says so).
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    // The server's connections, the window's and the updater's sockets all draw on this one limit.
    if (auto raised = backend::raise_descriptor_limit(); !raised) backend::log_error(raised.error());

    const auto data_directory = find_data_directory();
    if (!data_directory) backend::fatal_error("Não foi possível determinar diretório de dados do aplicativo");
    // The state's port is the fixed 48520, the one port the program's server binds.
    const auto state = backend::make_app_state(*data_directory);
    const auto privacy = make_data_directory_private(*data_directory, ::geteuid());
    if (!privacy) backend::fatal_error(privacy.error());
    if (*privacy) backend::log_info(**privacy);
    auto application = ShellApplication::open(options.automation);
    if (!application) fatal_with_cause("Erro ao executar aplicativo Tarvek Passwords", application.error());
    // A second start in this session only brings the first window forward: it never reads or writes the vault.
    if (application->is_second_start()) return application->hand_over();
    // One writer per data folder, for the program's whole life, before anything reads or writes the vault.
    // A copy in another session holds it: this one says so and opens nothing.
    const auto folder_lock = backend::hold_data_folder(*data_directory);
    if (!folder_lock) {
        application->refuse(folder_lock.error());
        return 1;
    }
    backend::Runtime runtime;
    // Nothing is served before the data folder is known to be private. When the port is taken the
    // server writes its line and the program runs on without it.
    const auto server = LocalServer::bind(runtime.io_context(), {});
    if (server) server->start(state, std::cout);
    const AppContext context = build_context_on_startup_thread();

    backend::CommandServices services{*state, runtime, backend::system_url_launcher()};
    services.updater = backend::updater_settings_for_program();
    backend::CommandQueue commands([&services](backend::CommandRequest request) { backend::dispatch_command(std::move(request), services); });

    ShellOptions shell;
    shell.data_directory = *data_directory;
    shell.automation = options.automation;
    shell.commands = [&commands, &services](backend::CommandRequest request) {
        // An unknown name is refused on the spot, never queued behind a running command. A message whose
        // name the shell could not see goes to the worker, which reads it: no command runs beside another.
        if (!request.name.empty() && !is_command_name(request.name)) {
            backend::dispatch_command(std::move(request), services);
            return;
        }
        commands.push(std::move(request));
    };
    // Web links that ask for a window take the same checks and launcher as open_external_url.
    shell.open_outside = [](const std::string& url) {
        if (auto opened = backend::open_external_url(url, backend::system_url_launcher()); !opened) backend::log_error(opened.error());
    };
    const int status = application->run(context, shell);
    commands.close();
    if (server) server->stop();
    runtime.stop();
    return status;
}

}  // namespace tarvek::app
