// tarvek-command-host DATA_DIR: serves the backend's commands as JSON lines (see command_host.h).

#include <csignal>
#include <iostream>

#include <unistd.h>

#include "apps/desktop/host/command_host.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "uso: tarvek-command-host PASTA_DE_DADOS\n";
        return 2;
    }
    // A reader that goes away must not kill the host in the middle of a vault write.
    std::signal(SIGPIPE, SIG_IGN);
    std::ios::sync_with_stdio(false);
    return tarvek::app::run_command_host(argv[1], STDIN_FILENO, std::cout);
}
