#include "apps/desktop/backend/updater/update_install.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "core/testing/scratch_folder.h"
#include "apps/desktop/backend/updater/testing/test_signing_key.h"
#include "apps/desktop/backend/updater/testing/tls_test_server.h"

namespace tarvek::backend {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* setup_path = "/downloads/Tarvek-Passwords-Setup.exe";
constexpr const char* old_program = "#!/bin/sh\n# the running version\n";

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A new version: a program that leaves a marker file when it starts, padded to the given size.
std::string new_program(const fs::path& marker, std::size_t size) {
    std::string text = "#!/bin/sh\necho started > '" + marker.string() + "'\nexit 0\n#";
    text.resize(size, 'x');
    return text;
}

bool wait_for(const fs::path& path, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class UpdateInstall : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dir_.path() / "app");
        fs::create_directory(dir_.path() / "tmp");
        program_ = dir_.path() / "app" / "tarvek-passwords";
        std::ofstream(program_, std::ios::binary) << old_program;
        fs::permissions(program_, fs::perms::owner_all);
        // The private download folders go here, so the test can see that none is left behind.
        const char* tmp = std::getenv("TMPDIR");
        saved_tmpdir_ = tmp ? std::optional<std::string>(tmp) : std::nullopt;
        setenv("TMPDIR", (dir_.path() / "tmp").c_str(), 1);
    }
    void TearDown() override {
        if (saved_tmpdir_)
            setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    // Serves the setup program and its signature (each answers 404 when empty).
    void serve(std::string setup, std::string signature) {
        setup_ = std::move(setup);
        signature_ = std::move(signature);
        server_.emplace(dir_.path(), [this](const std::string& path) {
            if (path == setup_path && !setup_.empty()) return testing::answer(200, setup_);
            if (path == std::string(setup_path) + ".sig" && !signature_.empty()) return testing::answer(200, signature_);
            return testing::answer(404, "");
        });
    }

    UpdaterSettings settings() const {
        return {.current_version = "1.0.2", .base_url = server_ ? server_->base_url() : "https://127.0.0.1:9",
                .ca_file = server_ ? server_->ca_file() : "", .signing_key = key_.public_key_base64(),
                .check_limit = 6000ms, .download_limit = 60000ms};
    }

    InstallHooks hooks() {
        return {.program_path = [this]() -> core::Result<fs::path, std::string> { return program_; },
                .end_process = [this](OwnedFd signal) { waiter_signal_ = std::move(signal); }};
    }

    core::Result<std::string, std::string> install(const std::string& url) {
        std::promise<core::Result<std::string, std::string>> answered;
        install_app_update(runtime_, settings(), url, [&answered](auto result) { answered.set_value(std::move(result)); },
                           hooks());
        return answered.get_future().get();
    }

    // A refusal: the error text begins with prefix, the program and its folder are as they were, and no
    // download folder is left.
    void expect_refused(const std::string& url, const std::string& prefix) {
        const auto result = install(url);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().rfind(prefix, 0), 0u) << result.error();
        EXPECT_EQ(read_file(program_), old_program);
        EXPECT_EQ(std::distance(fs::directory_iterator(program_.parent_path()), fs::directory_iterator()), 1);
        EXPECT_TRUE(fs::is_empty(dir_.path() / "tmp"));
        EXPECT_FALSE(waiter_signal_);
    }

    std::string setup_url_of_server() const { return server_->base_url() + setup_path; }

    core::testing::ScratchFolder dir_;
    fs::path program_;
    std::optional<std::string> saved_tmpdir_;
    testing::TestSigningKey key_;
    std::string setup_, signature_;
    std::optional<testing::TlsTestServer> server_;
    OwnedFd waiter_signal_;
    Runtime runtime_{2, 2};
};

TEST_F(UpdateInstall, ReplacesTheProgramAndStartsItOnceThisProcessHasEnded) {
    const auto marker = dir_.path() / "started";
    const std::string setup = new_program(marker, min_setup_size);
    serve(setup, key_.sign(setup));

    const auto result = install(setup_url_of_server());
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(read_file(program_), setup);
    EXPECT_EQ(fs::status(program_).permissions() & fs::perms::all, static_cast<fs::perms>(0755));
    EXPECT_EQ(std::distance(fs::directory_iterator(program_.parent_path()), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_empty(dir_.path() / "tmp"));
    ASSERT_TRUE(waiter_signal_);

    // The waiter holds back while "this process" lives, and starts the new program once it is gone.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(fs::exists(marker));
    waiter_signal_.reset();
    EXPECT_TRUE(wait_for(marker, 5s));
}

TEST_F(UpdateInstall, RefusesAnyOtherAddressBeforeTouchingAnything) {
    const std::string setup = new_program(dir_.path() / "m", min_setup_size);
    serve(setup, key_.sign(setup));
    const std::string official = setup_url_of_server();
    for (const std::string& url : {std::string("https://evil.example/downloads/Tarvek-Passwords-Setup.exe"),
                                   official + "?x=1", official.substr(0, official.size() - 1), std::string(""),
                                   "http" + official.substr(5)}) {
        expect_refused(url, "Endereço de atualização recusado");
    }
    EXPECT_TRUE(server_->paths().empty());
}

TEST_F(UpdateInstall, RefusesAFileBelowTheMinimumSize) {
    const std::string setup = new_program(dir_.path() / "m", min_setup_size - 1);
    serve(setup, key_.sign(setup));
    expect_refused(setup_url_of_server(), "O arquivo baixado parece corrompido ou incompleto.");
}

TEST_F(UpdateInstall, RefusesAnUnsignedFile) {
    serve(new_program(dir_.path() / "m", min_setup_size), "");
    expect_refused(setup_url_of_server(), "Assinatura da atualização inválida; nada foi instalado: ");
}

TEST_F(UpdateInstall, RefusesAFileSignedByAnotherKey) {
    const std::string setup = new_program(dir_.path() / "m", min_setup_size);
    serve(setup, testing::TestSigningKey().sign(setup));
    expect_refused(setup_url_of_server(), "Assinatura da atualização inválida; nada foi instalado: ");
}

TEST_F(UpdateInstall, RefusesASignatureOfOtherBytes) {
    const std::string setup = new_program(dir_.path() / "m", min_setup_size);
    serve(setup, key_.sign(setup + "x"));
    expect_refused(setup_url_of_server(), "Assinatura da atualização inválida; nada foi instalado: ");
}

TEST_F(UpdateInstall, AMissingSetupProgramIsADownloadFailure) {
    serve("", "");
    expect_refused(setup_url_of_server(), "Falha no download da atualização: ");
}

TEST_F(UpdateInstall, ABuildWithoutSigningKeyInstallsNothing) {
    const std::string setup = new_program(dir_.path() / "m", min_setup_size);
    serve(setup, key_.sign(setup));
    auto without_key = settings();
    without_key.signing_key.clear();
    std::promise<core::Result<std::string, std::string>> answered;
    install_app_update(runtime_, without_key, setup_url_of_server(),
                       [&answered](auto result) { answered.set_value(std::move(result)); }, hooks());
    const auto result = answered.get_future().get();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(read_file(program_), old_program);
    EXPECT_TRUE(server_->paths().empty());
}

// Runs in a child process as an ordinary user when the tests run as root, for whom every folder is
// writable.
TEST_F(UpdateInstall, AProgramFolderTheUserCannotWriteFailsBeforeDownloading) {
    const std::string setup = new_program(dir_.path() / "m", min_setup_size);
    serve(setup, key_.sign(setup));
    fs::permissions(dir_.path(), static_cast<fs::perms>(0755));
    fs::permissions(program_, static_cast<fs::perms>(0755));
    fs::permissions(program_.parent_path(), static_cast<fs::perms>(0555));
    const std::string prefix = "A pasta do programa (" + program_.parent_path().string() + ") não permite gravação";

    if (::geteuid() != 0) {
        expect_refused(setup_url_of_server(), prefix);
    } else {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
            Runtime runtime(1, 1);
            std::promise<core::Result<std::string, std::string>> answered;
            install_app_update(runtime, settings(), setup_url_of_server(),
                               [&answered](auto result) { answered.set_value(std::move(result)); }, hooks());
            const auto result = answered.get_future().get();
            ::_exit(!result.has_value() && result.error().rfind(prefix, 0) == 0 ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    fs::permissions(program_.parent_path(), fs::perms::owner_all);
    EXPECT_EQ(read_file(program_), old_program);
    EXPECT_TRUE(server_->paths().empty());
}

}  // namespace
}  // namespace tarvek::backend
