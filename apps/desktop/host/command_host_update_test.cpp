// The whole installation in a real process: a copy of the command host stands in for the running
// program, installs a signed new version from a local HTTPS endpoint and ends; the waiter then starts
// the new version.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "core/testing/scratch_folder.h"
#include "apps/desktop/backend/updater/testing/manifest_line.h"
#include "apps/desktop/backend/updater/testing/test_signing_key.h"
#include "apps/desktop/backend/updater/testing/tls_test_server.h"

extern char** environ;

namespace tarvek::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Exit {
    int code = -1;
    std::chrono::steady_clock::duration took{};
};

// Runs program with one input line and the extra environment; waits for it to end.
Exit run(const fs::path& program, const std::string& input_line, const std::vector<std::string>& environment,
         const fs::path& folder) {
    const auto in_path = folder / "stdin", out_path = folder / "stdout";
    std::ofstream(in_path, std::ios::binary) << input_line << '\n';
    std::vector<std::string> env_text(environment);
    for (char** entry = environ; *entry != nullptr; ++entry) env_text.emplace_back(*entry);
    std::vector<char*> env;
    for (auto& entry : env_text) env.push_back(entry.data());
    env.push_back(nullptr);
    const std::string data = (folder / "data").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(data.c_str()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Exit exit;
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        exit.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    exit.took = std::chrono::steady_clock::now() - started;
    posix_spawn_file_actions_destroy(&actions);
    return exit;
}

TEST(CommandHostUpdate, InstallsASignedVersionOverItselfEndsAndIsStartedAgain) {
    core::testing::ScratchFolder dir;
    const auto program = dir.path() / "app" / "tarvek-command-host";
    fs::create_directory(program.parent_path());
    fs::copy_file(TARVEK_COMMAND_HOST_PATH, program);
    const std::string old_bytes = read_file(program);

    const auto marker = dir.path() / "new-version-started";
    std::string setup = "#!/bin/sh\necho \"$0\" > '" + marker.string() + "'\n#";
    setup.resize(150 * 1024, '-');
    backend::testing::TestSigningKey key;
    const std::string manifest =
        backend::testing::manifest_line("1.0.3", setup.size(), backend::testing::sha256_hex_of(setup));
    const std::string signature = key.sign(manifest);
    backend::testing::TlsTestServer server(dir.path(), [&](const std::string& path) {
        if (path == "/downloads/Tarvek-Passwords-Setup.exe") return backend::testing::answer(200, setup);
        if (path == "/downloads/Tarvek-Passwords-Setup.manifest") return backend::testing::answer(200, manifest);
        if (path == "/downloads/Tarvek-Passwords-Setup.manifest.sig") return backend::testing::answer(200, signature);
        return backend::testing::answer(404, "");
    });

    const Exit exit = run(program,
                          R"({"id":1,"cmd":"install_app_update","args":{"downloadUrl":")" + server.base_url() +
                              R"(/downloads/Tarvek-Passwords-Setup.exe"}})",
                          {"TARVEK_UPDATE_BASE_URL=" + server.base_url(), "TARVEK_UPDATE_CA_FILE=" + server.ca_file(),
                           "TARVEK_UPDATE_SIGNING_KEY=" + key.public_key_base64()},
                          dir.path());
    EXPECT_EQ(exit.code, 0);
    EXPECT_GE(exit.took, 500ms);
    EXPECT_EQ(read_file(dir.path() / "stdout"), "") << "a successful installation answers nothing";
    EXPECT_EQ(read_file(program), setup);
    EXPECT_NE(read_file(program), old_bytes);

    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!fs::exists(marker) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(read_file(marker), program.string() + "\n");
}

// An older file that was once validly signed, offered again: the manifest's version refuses it.
TEST(CommandHostUpdate, AnOlderSignedVersionIsRefusedAndTheProgramStaysUntouched) {
    core::testing::ScratchFolder dir;
    const auto program = dir.path() / "app" / "tarvek-command-host";
    fs::create_directory(program.parent_path());
    fs::copy_file(TARVEK_COMMAND_HOST_PATH, program);
    const std::string old_bytes = read_file(program);
    const std::string setup(150 * 1024, 'o');
    backend::testing::TestSigningKey key;
    const std::string manifest =
        backend::testing::manifest_line("0.0.1", setup.size(), backend::testing::sha256_hex_of(setup));
    const std::string signature = key.sign(manifest);
    backend::testing::TlsTestServer server(dir.path(), [&](const std::string& path) {
        if (path == "/downloads/Tarvek-Passwords-Setup.exe") return backend::testing::answer(200, setup);
        if (path == "/downloads/Tarvek-Passwords-Setup.manifest") return backend::testing::answer(200, manifest);
        if (path == "/downloads/Tarvek-Passwords-Setup.manifest.sig") return backend::testing::answer(200, signature);
        return backend::testing::answer(404, "");
    });
    const Exit exit = run(program,
                          R"({"id":1,"cmd":"install_app_update","args":{"downloadUrl":")" + server.base_url() +
                              R"(/downloads/Tarvek-Passwords-Setup.exe"}})",
                          {"TARVEK_UPDATE_BASE_URL=" + server.base_url(), "TARVEK_UPDATE_CA_FILE=" + server.ca_file(),
                           "TARVEK_UPDATE_SIGNING_KEY=" + key.public_key_base64()},
                          dir.path());
    EXPECT_EQ(exit.code, 0);
    EXPECT_EQ(read_file(dir.path() / "stdout"),
              R"({"id":1,"err":"A versão oferecida (0.0.1) não é mais nova que a instalada (1.0.2); nada foi instalado."})"
              "\n");
    EXPECT_EQ(read_file(program), old_bytes);
    const auto paths = server.paths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/downloads/Tarvek-Passwords-Setup.exe"), 0);
}

TEST(CommandHostUpdate, AnUnsignedVersionLeavesTheProgramRunningAndUntouched) {
    core::testing::ScratchFolder dir;
    const auto program = dir.path() / "app" / "tarvek-command-host";
    fs::create_directory(program.parent_path());
    fs::copy_file(TARVEK_COMMAND_HOST_PATH, program);
    const std::string old_bytes = read_file(program);
    const std::string setup(150 * 1024, 'x');
    const std::string manifest =
        backend::testing::manifest_line("1.0.3", setup.size(), backend::testing::sha256_hex_of(setup));
    backend::testing::TlsTestServer server(dir.path(), [&](const std::string& path) {
        if (path == "/downloads/Tarvek-Passwords-Setup.exe") return backend::testing::answer(200, setup);
        if (path == "/downloads/Tarvek-Passwords-Setup.manifest") return backend::testing::answer(200, manifest);
        return backend::testing::answer(404, "");
    });
    const Exit exit = run(program,
                          R"({"id":1,"cmd":"install_app_update","args":{"downloadUrl":")" + server.base_url() +
                              R"(/downloads/Tarvek-Passwords-Setup.exe"}})",
                          {"TARVEK_UPDATE_BASE_URL=" + server.base_url(), "TARVEK_UPDATE_CA_FILE=" + server.ca_file(),
                           "TARVEK_UPDATE_SIGNING_KEY=" + backend::testing::TestSigningKey().public_key_base64()},
                          dir.path());
    EXPECT_EQ(exit.code, 0);
    EXPECT_EQ(read_file(dir.path() / "stdout").rfind(R"({"id":1,"err":"Assinatura da atualização inválida)", 0), 0u)
        << read_file(dir.path() / "stdout");
    EXPECT_EQ(read_file(program), old_bytes);
}

}  // namespace
}  // namespace tarvek::app
