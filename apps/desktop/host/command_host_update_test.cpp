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
#include <optional>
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

// A copy of the command host stands in for the running program; the endpoint publishes one setup file.
class CommandHostUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(program_.parent_path());
        fs::copy_file(TARVEK_COMMAND_HOST_PATH, program_);
        old_bytes_ = read_file(program_);
    }

    // The setup file under a manifest naming version, its signature served unless signed is false.
    void publish(std::string setup, const std::string& version, bool signed_manifest = true) {
        setup_ = std::move(setup);
        manifest_ = backend::testing::manifest_line(version, setup_.size(), backend::testing::sha256_hex_of(setup_));
        signature_ = signed_manifest ? key_.sign(manifest_) : "";
        server_.emplace(dir_.path(), [this](const std::string& path) {
            if (path == "/downloads/Tarvek-Passwords-Setup.exe") return backend::testing::answer(200, setup_);
            if (path == "/downloads/Tarvek-Passwords-Setup.manifest") return backend::testing::answer(200, manifest_);
            if (path == "/downloads/Tarvek-Passwords-Setup.manifest.sig" && !signature_.empty())
                return backend::testing::answer(200, signature_);
            return backend::testing::answer(404, "");
        });
    }

    Exit install() {
        return run(program_,
                   R"({"id":1,"cmd":"install_app_update","args":{"downloadUrl":")" + server_->base_url() +
                       R"(/downloads/Tarvek-Passwords-Setup.exe"}})",
                   {"TARVEK_UPDATE_BASE_URL=" + server_->base_url(), "TARVEK_UPDATE_CA_FILE=" + server_->ca_file(),
                    "TARVEK_UPDATE_SIGNING_KEY=" + key_.public_key_base64()},
                   dir_.path());
    }

    std::string answer() const { return read_file(dir_.path() / "stdout"); }

    core::testing::ScratchFolder dir_;
    fs::path program_ = dir_.path() / "app" / "tarvek-command-host";
    std::string old_bytes_;
    backend::testing::TestSigningKey key_;
    std::string setup_, manifest_, signature_;
    std::optional<backend::testing::TlsTestServer> server_;
};

TEST_F(CommandHostUpdate, InstallsASignedVersionOverItselfEndsAndIsStartedAgain) {
    // Written aside and renamed, so the marker never exists before its line is in it.
    const auto marker = dir_.path() / "new-version-started";
    std::string setup = "#!/bin/sh\necho \"$0\" > '" + marker.string() + ".part' && mv '" + marker.string() +
                        ".part' '" + marker.string() + "'\n#";
    setup.resize(150 * 1024, '-');
    publish(setup, "1.0.3");

    const Exit exit = install();
    EXPECT_EQ(exit.code, 0);
    EXPECT_GE(exit.took, 500ms);
    EXPECT_EQ(answer(), "") << "a successful installation answers nothing";
    EXPECT_EQ(read_file(program_), setup);
    EXPECT_NE(read_file(program_), old_bytes_);

    // A bound, not a speed: the waiter starts the new version once this process is gone, on a loaded machine too.
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!fs::exists(marker) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(fs::exists(marker)) << "the new version was not started within 30 s";
    EXPECT_EQ(read_file(marker), program_.string() + "\n");
}

// An older file that was once validly signed, offered again: the manifest's version refuses it.
TEST_F(CommandHostUpdate, AnOlderSignedVersionIsRefusedAndTheProgramStaysUntouched) {
    publish(std::string(150 * 1024, 'o'), "0.0.1");
    EXPECT_EQ(install().code, 0);
    EXPECT_EQ(answer(),
              R"({"id":1,"err":"A versão oferecida (0.0.1) não é mais nova que a instalada (1.0.2); nada foi instalado."})"
              "\n");
    EXPECT_EQ(read_file(program_), old_bytes_);
    const auto paths = server_->paths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/downloads/Tarvek-Passwords-Setup.exe"), 0);
}

TEST_F(CommandHostUpdate, AnUnsignedVersionLeavesTheProgramRunningAndUntouched) {
    publish(std::string(150 * 1024, 'x'), "1.0.3", false);
    EXPECT_EQ(install().code, 0);
    EXPECT_EQ(answer().rfind(R"({"id":1,"err":"Assinatura da atualização inválida)", 0), 0u) << answer();
    EXPECT_EQ(read_file(program_), old_bytes_);
}

}  // namespace
}  // namespace tarvek::app
