#include "apps/desktop/main/run.h"

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include "apps/desktop/assets/embedded_assets.h"
#include "apps/desktop/lib/app_state.h"
#include "apps/desktop/lib/command_queue.h"
#include "apps/desktop/lib/dispatch.h"
#include "apps/desktop/lib/fatal.h"
#include "apps/desktop/lib/runtime.h"
#include "apps/desktop/lib/url_launcher.h"
#include "apps/desktop/main/data_directory.h"
#include "apps/desktop/main/startup_thread.h"
#include "apps/desktop/shell/app_context.h"
#include "apps/desktop/shell/shell_app.h"

namespace tarvek::app {
namespace {

[[noreturn]] void fatal_with_cause(const std::string& message, const std::string& cause) {
    fatal_error(cause.empty() ? message : message + ": " + cause);
}

AppContext build_context_on_startup_thread() {
    std::optional<core::Result<AppContext, std::string>> built;
    auto started = run_on_startup_thread("app-context", startup_stack_bytes,
                                         [&built] { built.emplace(build_app_context(embedded_assets())); });
    if (!started) fatal_with_cause("unable to create thread with 8MiB stack", started.error());
    if (!*built) fatal_with_cause("O contexto do aplicativo falhou ao ser montado", built->error());
    return std::move(**built);
}

}  // namespace

int run(RunOptions options) {
    // A peer that closes its socket must cost a failed write, never the process.
    std::signal(SIGPIPE, SIG_IGN);

    const auto data_directory = find_data_directory();
    if (!data_directory) fatal_error("Não foi possível determinar diretório de dados do aplicativo");
    const auto state = make_app_state(*data_directory);
    Runtime runtime;
    const AppContext context = build_context_on_startup_thread();

    CommandServices services{*state, runtime, system_url_launcher()};
    CommandQueue commands([&services](CommandRequest request) { dispatch_command(std::move(request), services); });

    ShellOptions shell;
    shell.data_directory = *data_directory;
    shell.automation = options.automation;
    shell.commands = [&commands](CommandRequest request) { commands.push(std::move(request)); };
    shell.open_outside = [](const std::string& url) {
        if (auto opened = open_external_url(url, system_url_launcher()); !opened) {
            std::fprintf(stderr, "%s\n", opened.error().c_str());
        }
    };
    const auto status = run_shell(context, shell);
    if (!status) fatal_with_cause("Erro ao executar aplicativo Tarvek Passwords", status.error());
    commands.close();
    runtime.stop();
    return *status;
}

}  // namespace tarvek::app
