/*
 * Runs install_app_update from end to end against a local TLS server, with a small script as the
 * installed program and a key made for the test. publish or serve sets what the server answers,
 * install waits for the answer, and expect_refused also checks that the disk is as it was. The
 * end_process hook keeps the waiter's signal instead of ending the process, so a test chooses the
 * moment at which this process seems gone.
 */
#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/updater/update_install.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "core/testing/scratch_folder.h"
#include "apps/desktop/backend/updater/sha256_stream.h"
#include "apps/desktop/backend/updater/testing/manifest_line.h"
#include "apps/desktop/backend/updater/testing/run_as_nobody.h"
#include "apps/desktop/backend/updater/testing/test_signing_key.h"
#include "apps/desktop/backend/updater/testing/tls_test_server.h"

namespace tarvek::backend {
namespace {

using namespace std::chrono_literals;
using testing::manifest_line;
using testing::sha256_hex_of;
namespace fs = std::filesystem;

// Added to the server's base address, this must give exactly what setup_url makes of the same
// settings, or the installs here would stop at the address check.
constexpr const char* setup_path = "/downloads/Tarvek-Passwords-Setup.exe";
constexpr const char* manifest_path = "/downloads/Tarvek-Passwords-Setup.manifest";
constexpr const char* old_program = "#!/bin/sh\n# the running version\n";

// A missing file reads as an empty string, which differs from old_program and so fails the
// comparison.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A new version: a program that leaves a marker file when it starts, padded to the given size.
std::string new_program(const fs::path& marker, std::size_t size) {
    // The closing "#" turns the padding into a shell comment, after an exit that already ended the
    // script. The size must be larger than this text, as resize would otherwise cut the script.
    std::string text = "#!/bin/sh\necho started > '" + marker.string() + "'\nexit 0\n#";
    text.resize(size, 'x');
    return text;
}

// Whether done() came true within the limit.
template <class Done>
bool wait_until(Done done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    // The condition is tried before the deadline, so one that already holds returns true without
    // sleeping, even with a limit of zero.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

bool wait_for(const fs::path& path, std::chrono::milliseconds limit) {
    return wait_until([&] { return fs::exists(path); }, limit);
}

// The bytes written into a pipe that its reader has not read yet.
int unread_bytes(int pipe_end) {
    // A failed call gives -1, which cannot be mistaken for 0, the sign that the reader has taken
    // everything.
    int count = -1;
    return ::ioctl(pipe_end, FIONREAD, &count) == 0 ? count : -1;
}

// The peak resident size since the last reset, in KiB, from /proc/self/status.
std::size_t peak_resident_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6));
    return 0;
}

// What the endpoint serves: the setup program's answer, the manifest and its signature (an empty
// manifest or signature answers 404).
struct Published {
    testing::Reply setup;
    std::string manifest;
    std::string signature;
};

class UpdateInstall : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dir_.path() / "app");
        fs::create_directory(dir_.path() / "tmp");
        program_ = dir_.path() / "app" / "tarvek-passwords";
        // The temporary stream closes at the end of this statement, so the content is in the file
        // before the next step.
        std::ofstream(program_, std::ios::binary) << old_program;
        fs::permissions(program_, fs::perms::owner_all);
        // The private download folders go here, so the test can see that none is left behind.
        const char* tmp = std::getenv("TMPDIR");
        // Unset and empty are kept apart: nullopt makes TearDown remove the variable, while an
        // empty value is set again.
        saved_tmpdir_ = tmp ? std::optional<std::string>(tmp) : std::nullopt;
        setenv("TMPDIR", (dir_.path() / "tmp").c_str(), 1);
    }
    void TearDown() override {
        if (saved_tmpdir_)
            setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    void serve(Published published) {
        server_.reset();  // its threads read what it serves
        published_ = std::move(published);
        server_.emplace(dir_.path(), [this](const std::string& path) {
            if (path == setup_path) return published_.setup;
            if (path == manifest_path && !published_.manifest.empty()) return testing::answer(200, published_.manifest);
            if (path == std::string(manifest_path) + ".sig" && !published_.signature.empty())
                return testing::answer(200, published_.signature);
            return testing::answer(404, "");
        });
    }

    // The setup program with a manifest naming it, signed by the test's key.
    void publish(const std::string& setup, const std::string& version = "1.0.3") {
        // Size and digest are taken from the very bytes served, and the default version is one
        // above the 1.0.2 in settings, so what is published here is a valid update unless a test
        // changes the cap, address or folder.
        const std::string manifest = manifest_line(version, setup.size(), sha256_hex_of(setup));
        serve({.setup = testing::answer(200, setup), .manifest = manifest, .signature = key_.sign(manifest)});
    }

    // Built afresh for each install, so a cap changed by the test or a server started by serve
    // counts from the next call.
    UpdaterSettings settings() const {
        return {.current_version = "1.0.2", .base_url = server_ ? server_->base_url() : "https://127.0.0.1:9",
                .ca_file = server_ ? server_->ca_file() : "", .signing_key = key_.public_key_base64(),
                .check_limit = 6000ms, .download_limit = 60000ms, .max_setup_size = max_setup_size_};
    }

    // This end_process returns, unlike the real one. That lets the installation go on to answer
    // "null", without which install would wait forever after a success.
    InstallHooks hooks() {
        return {.program_path = [this]() -> AppResult<fs::path> { return program_; },
                .end_process = [this](OwnedFd signal) { waiter_signal_ = std::move(signal); }};
    }

    // Turns the callback into a plain return value. The promise may live on this stack because get
    // does not return before done has set it. The hook stores the waiter's signal before done
    // runs, so the test thread sees it once it has the answer.
    AppResult<std::string> install(const std::string& url) {
        std::promise<AppResult<std::string>> answered;
        install_app_update(runtime_, settings(), url, [&answered](AppResult<core::SecretBuffer> result) {
            if (!result) return answered.set_value(core::make_unexpected(std::move(result).error()));
            answered.set_value(std::string(result.value().view()));
        }, hooks());
        return answered.get_future().get();
    }

    // A refusal: the error text begins with prefix, the program and its folder are as they were, and no
    // download folder is left.
    void expect_refused(const std::string& url, const std::string& prefix, const std::string& name = "") {
        const auto result = install(url);
        // Stops this helper before error() is read from a success. It does not stop the calling
        // test, which goes on to its next row.
        ASSERT_FALSE(result.has_value()) << name;
        // rfind from position 0 can only match at the start, so this tests for a prefix. The whole
        // text is printed when it differs.
        EXPECT_EQ(result.error().rfind(prefix, 0), 0u) << name << ": " << result.error();
        EXPECT_EQ(read_file(program_), old_program) << name;
        // One entry is the program itself. A second would be something the replacement left beside
        // it.
        EXPECT_EQ(std::distance(fs::directory_iterator(program_.parent_path()), fs::directory_iterator()), 1) << name;
        EXPECT_TRUE(fs::is_empty(dir_.path() / "tmp")) << name;
        EXPECT_FALSE(waiter_signal_) << name;
    }

    std::string setup_url_of_server() const { return server_->base_url() + setup_path; }

    // Members are destroyed from the last to the first, so their order matters: runtime_ goes
    // before the signal its work writes to, server_ before the published_ its threads read, and
    // the scratch folder after both.
    core::testing::ScratchFolder dir_;
    fs::path program_;
    std::optional<std::string> saved_tmpdir_;
    testing::TestSigningKey key_;
    Published published_;
    // 256 MiB, above the 200 MiB of the largest update installed here.
    std::uint64_t max_setup_size_ = 256ull << 20;
    std::optional<testing::TlsTestServer> server_;
    OwnedFd waiter_signal_;
    Runtime runtime_{2, 2};
};

TEST_F(UpdateInstall, ReplacesTheProgramAndStartsItOnceThisProcessHasEnded) {
    const auto marker = dir_.path() / "started";
    // Exactly 102400 bytes, the smallest size accepted, so the success also covers that limit.
    const std::string setup = new_program(marker, min_setup_size);
    publish(setup);

    const auto result = install(setup_url_of_server());
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(read_file(program_), setup);
    // The old program was made with 0700, so 0755 shows that the new file's mode is not taken over
    // from it.
    EXPECT_EQ(fs::status(program_).permissions() & fs::perms::all, static_cast<fs::perms>(0755));
    EXPECT_EQ(std::distance(fs::directory_iterator(program_.parent_path()), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_empty(dir_.path() / "tmp"));
    ASSERT_TRUE(waiter_signal_);

    // The waiter holds back while "this process" lives, and starts the new program once it is gone.
    // It reads lines until the pipe ends: once it has read ours it is running and still waiting.
    ASSERT_EQ(::write(waiter_signal_.get(), "\n", 1), 1);
    // An empty pipe proves that the waiter is running. Without that, the missing marker below
    // could just mean that it had not started yet.
    ASSERT_TRUE(wait_until([this] { return unread_bytes(waiter_signal_.get()) == 0; }, 5s));
    EXPECT_FALSE(fs::exists(marker));
    // Closing the write end gives the waiter its end of file, as the end of the real process
    // would.
    waiter_signal_.reset();
    EXPECT_TRUE(wait_for(marker, 5s));
}

TEST_F(UpdateInstall, RefusesAnyOtherAddressBeforeTouchingAnything) {
    // The update itself is a good one, so the address alone can be the cause of the refusals.
    publish(new_program(dir_.path() / "m", min_setup_size));
    const std::string official = setup_url_of_server();
    // Another host, an added query, the last character missing, nothing at all, and plain http:
    // substr(5) drops "https" and keeps "://" and what follows.
    for (const std::string& url : {std::string("https://evil.example/downloads/Tarvek-Passwords-Setup.exe"),
                                   official + "?x=1", official.substr(0, official.size() - 1), std::string(""),
                                   "http" + official.substr(5)}) {
        expect_refused(url, "Endereço de atualização recusado");
    }
    // Not even the manifest was asked for.
    EXPECT_TRUE(server_->paths().empty());
}

// Each way a published update can be wrong: refused with its own text, nothing replaced, no folder left.
TEST_F(UpdateInstall, RefusesWhatTheManifestDoesNotVouchFor) {
    const std::string setup = new_program(dir_.path() / "m", min_setup_size + 10);
    const std::string digest = sha256_hex_of(setup);
    // Signs whatever manifest it is given. A row with a wrong version, size or digest thus passes
    // the signature check and reaches the check it is meant for.
    const auto signed_by_us = [this](const std::string& manifest, testing::Reply reply) {
        return Published{.setup = std::move(reply), .manifest = manifest, .signature = key_.sign(manifest)};
    };
    const auto good = manifest_line("1.0.3", setup.size(), digest);
    // One byte under the minimum, 102399. Its manifest gives the right size and digest, so only
    // the lower limit can refuse it.
    const std::string small = new_program(dir_.path() / "m", min_setup_size - 1);
    struct Row {
        const char* name;
        Published published;
        std::string prefix;
    };
    // Each prefix names the check expected to refuse the row. In the size row 102411 bytes are
    // announced and 102410 sent: the body stays within the bound and arrives whole, so the
    // comparison after the download refuses it. The truncated body fails earlier, in the transfer,
    // and never gets to that comparison.
    const Row rows[] = {
        {"the same version", signed_by_us(manifest_line("1.0.2", setup.size(), digest), testing::answer(200, setup)),
         "A versão oferecida (1.0.2) não é mais nova que a instalada (1.0.2); nada foi instalado."},
        {"an older version", signed_by_us(manifest_line("1.0.1", setup.size(), digest), testing::answer(200, setup)),
         "A versão oferecida (1.0.1) não é mais nova que a instalada (1.0.2); nada foi instalado."},
        {"signed by another key",
         {.setup = testing::answer(200, setup), .manifest = good, .signature = testing::TestSigningKey().sign(good)},
         "Assinatura da atualização inválida; nada foi instalado: a assinatura não confere com o arquivo"},
        {"a signature of other bytes",
         {.setup = testing::answer(200, setup), .manifest = good, .signature = key_.sign(good + " ")},
         "Assinatura da atualização inválida; nada foi instalado: a assinatura não confere com o arquivo"},
        {"no signature", {.setup = testing::answer(200, setup), .manifest = good, .signature = ""},
         "Assinatura da atualização inválida; nada foi instalado: a assinatura não pôde ser baixada (o servidor "
         "respondeu com o status HTTP 404)"},
        {"no manifest", {.setup = testing::answer(200, setup), .manifest = "", .signature = ""},
         "Falha ao baixar o manifesto da atualização: o servidor respondeu com o status HTTP 404"},
        {"a manifest of another form", signed_by_us("tarvek-passwords 1.0.3 " + std::to_string(setup.size()) + "\n",
                                                    testing::answer(200, setup)),
         "Manifesto da atualização inválido; nada foi instalado: "},
        {"a size that does not match", signed_by_us(manifest_line("1.0.3", setup.size() + 1, digest), testing::answer(200, setup)),
         "O instalador recebido tem " + std::to_string(setup.size()) + " bytes, e não os " +
             std::to_string(setup.size() + 1) + " anunciados no manifesto; nada foi instalado."},
        {"a digest that does not match",
         signed_by_us(manifest_line("1.0.3", setup.size(), sha256_hex_of(setup + "x")), testing::answer(200, setup)),
         "O instalador recebido não confere com o resumo SHA-256 do manifesto; nada foi instalado."},
        {"a truncated body", signed_by_us(good, testing::cut_in_body(setup, setup.size() / 2)),
         "Falha ao salvar o instalador: a resposta do servidor terminou antes do fim"},
        {"a missing setup program", signed_by_us(good, testing::answer(404, "")),
         "Falha no download da atualização: o servidor respondeu com o status HTTP 404"},
        {"a file below the minimum size",
         signed_by_us(manifest_line("1.0.3", small.size(), sha256_hex_of(small)), testing::answer(200, small)),
         "O arquivo baixado parece corrompido ou incompleto."},
    };
    // The rows share one installed program, so each also relies on the row before having left it
    // unchanged.
    for (const auto& row : rows) {
        serve(row.published);
        expect_refused(setup_url_of_server(), row.prefix, row.name);
    }
}

TEST_F(UpdateInstall, AFileThatGrowsPastItsManifestIsStoppedEarly) {
    const std::string unit = "#!/bin/sh\nexit 0\n";
    const std::size_t served = 64 << 20;
    // The digest only needs the right form: the download stops at the bound of 102400 bytes,
    // before digests are compared.
    const auto manifest = manifest_line("1.0.3", min_setup_size, std::string(64, '0'));
    serve({.setup = testing::pattern(unit, served), .manifest = manifest, .signature = key_.sign(manifest)});
    expect_refused(setup_url_of_server(), "O instalador recebido passou do tamanho anunciado no manifesto; nada foi instalado.");
    // Half of the 64 MiB is a loose limit on purpose of the measure: the server may have handed
    // bytes to the connection that the client never read.
    EXPECT_LT(server_->body_bytes_sent(), served / 2);
    RecordProperty("body_bytes_sent", std::to_string(server_->body_bytes_sent()));
}

TEST_F(UpdateInstall, AManifestPastTheCapIsRefusedBeforeTheDownload) {
    // 204800 bytes, against a setup program of 300 * 1024 = 307200, the two numbers in the
    // expected text.
    max_setup_size_ = 200 * 1024;
    const std::string setup = new_program(dir_.path() / "m", 300 * 1024);
    publish(setup);
    expect_refused(setup_url_of_server(),
                   "O instalador anunciado tem 307200 bytes, mais que o máximo aceito de 204800 bytes; nada foi instalado.");
    const auto paths = server_->paths();
    // Only the setup program's path is counted, because the manifest has to be fetched to learn
    // the size.
    EXPECT_EQ(std::count(paths.begin(), paths.end(), std::string(setup_path)), 0);
}

// The download and the copy over the program go piece by piece: the whole file is never in memory.
TEST_F(UpdateInstall, A200MiBUpdateKeepsThePeakResidentSizeSmall) {
    // The waiter may start this program once the fixture closes the signal, so it begins with a
    // script that exits at its second line. The rest of the 4096 bytes is padding.
    std::string unit = "#!/bin/sh\nexit 0\n";
    unit.resize(4096, '#');
    const std::size_t size = 200 << 20;
    Sha256Stream digest;
    // The expected digest is also computed by pieces, so the test does not build a 200 MiB string
    // of its own.
    testing::for_each_pattern_piece(unit, size, [&digest](std::string_view piece) { digest.update(piece); });
    const auto manifest = manifest_line("1.0.3", size, sha256_hex(digest.finish()));
    serve({.setup = testing::pattern(unit, size), .manifest = manifest, .signature = key_.sign(manifest)});

    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the present resident size
    const std::size_t before = peak_resident_kib();
    const auto result = install(setup_url_of_server());
    // Read right after the install, so that the checks below add nothing to the measured peak.
    const std::size_t peak = peak_resident_kib();
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(fs::file_size(program_), size);
    RecordProperty("resident_kib_before", std::to_string(before));
    RecordProperty("peak_resident_kib", std::to_string(peak));
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Comes after the checks on the result and the file size, which therefore still count in a
    // sanitizer build. Only the memory limit is left out.
    GTEST_SKIP() << "the sanitizer's shadow memory counts in the resident size (peak " << peak / 1024 << " MiB)";
#endif
    // 65536 KiB, or 64 MiB, is less than a third of the file, so holding the whole of it would
    // fail. The server's threads run in this process, and their memory is part of the figure.
    EXPECT_LT(peak, 64u << 10) << "before the download: " << before << " KiB";
}

// Root may write any folder, so as root the test runs again as an ordinary user (in a process
// started afresh: forking this one, whose threads run, would leave the child unable to start its own).
TEST_F(UpdateInstall, AProgramFolderTheUserCannotWriteFailsBeforeDownloading) {
    if (::geteuid() == 0) {
        EXPECT_EQ(testing::rerun_current_test_as_nobody(), 0);
        return;
    }
    publish(new_program(dir_.path() / "m", min_setup_size));
    // Read and enter, but no write. A rename over the program needs write permission on its
    // folder, whatever the mode of the file itself.
    fs::permissions(program_.parent_path(), static_cast<fs::perms>(0555));
    expect_refused(setup_url_of_server(), "A pasta do programa (" + program_.parent_path().string() + ") não permite gravação");
    // Given back so that the scratch folder's content can be deleted.
    fs::permissions(program_.parent_path(), fs::perms::owner_all);
    EXPECT_TRUE(server_->paths().empty());
}

}  // namespace
}  // namespace tarvek::backend
