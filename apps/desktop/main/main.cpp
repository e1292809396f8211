// tarvek-passwords: the desktop program.
#include <sys/stat.h>

#include <iostream>
#include <string_view>

#include "apps/desktop/backend/core_dump_guard.h"
#include "apps/desktop/backend/fatal.h"
#include "apps/desktop/main/run.h"

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
    // The program takes no options; asked for help, it says so and touches no folder.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            std::cout << "uso: tarvek-passwords\n"
                         "Abre o cofre da pasta de dados ($XDG_DATA_HOME/tarvek/passwords, ou "
                         "~/.local/share/tarvek/passwords); não há outras opções.\n";
            return 0;
        }
    }
    // Before any secret exists: no core file, and no same-user ptrace.
    if (auto guarded = tarvek::backend::forbid_core_dumps(); !guarded)
        tarvek::backend::fatal_error(guarded.error());
    // Everything this process writes is private, the web view's own stores included.
    ::umask(077);
    tarvek::app::RunOptions options;
#ifdef TARVEK_WEBDRIVER
    // WebKitWebDriver starts the program with this flag; no other build reads the command line.
    for (int i = 1; i < argc; ++i) options.automation = options.automation || std::string_view(argv[i]) == "--automation";
#endif
    return tarvek::app::run(options);
}
