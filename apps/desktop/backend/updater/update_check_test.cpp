/*
 * Runs the update check against a TLS server inside the test process and compares the JSON it
 * answers, or its error text, with the expected one. The fixture points the settings at that
 * server and turns the callback-style command into a blocking call. The paths the server records
 * show which requests really arrived, while clocks and /proc readings bound the time, the memory
 * and the sockets a child inherits. The last tests check the address rules without any network.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/commands/update_commands.h"
#include "apps/desktop/backend/updater/https_get.h"
#include "core/testing/scratch_folder.h"
#include "core/testing/socket_links.h"
#include "apps/desktop/backend/updater/testing/run_as_nobody.h"
#include "apps/desktop/backend/updater/testing/tls_test_server.h"

namespace tarvek::backend {
namespace {

using testing::TlsTestServer;
using namespace std::chrono_literals;
using core::testing::socket_links;

// Google Test builds a new fixture for each test, so no test sees another's folder or runtime.
class UpdateCheck : public ::testing::Test {
protected:
    UpdaterSettings settings_for(const TlsTestServer& server) {
        // The server's certificate is self-signed, so its own file serves as the CA file.
        return {.current_version = "1.0.2", .base_url = server.base_url(), .ca_file = server.ca_file(),
                .signing_key = {}, .check_limit = 6000ms, .download_limit = 60000ms};
    }

    AppResult<std::string> check(const UpdaterSettings& settings, ProgramPath program = running_program_path) {
        // The callback holds a reference to this local, so the wait at the end must stay: it keeps
        // the frame alive until the answer is set. The callback has to run exactly once; with no
        // call the wait would never end, and a second set_value would throw.
        std::promise<AppResult<std::string>> answered;
        check_app_update(runtime_, settings, [&answered](AppResult<core::SecretBuffer> result) {
            if (!result) return answered.set_value(core::make_unexpected(std::move(result).error()));
            answered.set_value(std::string(result.value().view()));
        }, std::move(program));
        return answered.get_future().get();
    }

    // The prefix, then a cause of our own (never libcurl's English text).
    static void expect_error(const AppResult<std::string>& result, const std::string& prefix,
                             const std::string& cause) {
        // A failed ASSERT leaves this helper, not the calling test, which goes on with its next
        // line.
        ASSERT_FALSE(result.has_value()) << result.value();
        // rfind from position 0 can match at the start only, so this is a prefix test.
        EXPECT_EQ(result.error().rfind(prefix, 0), 0u) << result.error();
        // An empty cause means the test does not pin the wording; the last check still wants some
        // text after the prefix.
        if (!cause.empty()) {
            // substr throws when it starts past the end, so the start is capped for an error
            // shorter than the prefix.
            EXPECT_EQ(result.error().substr(std::min(prefix.size(), result.error().size())), cause);
        }
        EXPECT_GT(result.error().size(), prefix.size()) << "no cause after the prefix";
    }

    // Declared before runtime_ and therefore destroyed after it, so the folder still exists while
    // the runtime shuts down.
    core::testing::ScratchFolder dir_;
    Runtime runtime_{2, 2};
};

// Used when no good answer begins: no connection, a refused certificate, an error status, or
// silence before the head.
constexpr const char* connect_failed = "Falha ao conectar ao servidor de atualizações: ";
// Used once a good status has arrived but the body is too long, cut short by the time limit, or
// not a valid version file.
constexpr const char* invalid_answer = "Resposta inválida do servidor: ";

TEST_F(UpdateCheck, AnswersTheUpdateInfoOfTheVersionFile) {
    TlsTestServer server(dir_.path(), [](const std::string&) {
        // 1.0.10 is newer than 1.0.2 when the parts compare as numbers, though it sorts first as
        // text. The download address in the body must not reach the answer, which is built from
        // the base address instead.
        return testing::answer(200, R"({"passwords":"1.0.10","releasedAt":"2026-09-12","download":"https://evil/x"})");
    });
    const auto result = check(settings_for(server));
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, R"({"current_version":"1.0.2","latest_version":"1.0.10","has_update":true,"download_url":")" +
                           server.base_url() + R"(/downloads/Tarvek-Passwords-Setup.exe","release_date":"2026-09-12","install_blocked":null})");
    // The whole list is compared, so an extra request would fail too.
    EXPECT_EQ(server.paths(), std::vector<std::string>{"/version.json"});
}

// Root may write any folder, so as root the test runs again as an ordinary user.
TEST_F(UpdateCheck, AnUpdateSaysWhenTheProgramFolderIsNotWritable) {
    if (::geteuid() == 0) {
        EXPECT_EQ(testing::rerun_current_test_as_nobody(), 0);
        return;
    }
    namespace fs = std::filesystem;
    const auto program = dir_.path() / "app" / "tarvek-passwords";
    fs::create_directory(program.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // check looks at it.
    std::ofstream(program) << "#!/bin/sh\n";
    const ProgramPath program_path = [&program]() -> AppResult<fs::path> { return program; };
    // Starts a server publishing the given version, runs one check, and returns the answer from
    // "install_blocked" to its end, or an empty string if the check failed.
    const auto blocked_of = [&](const std::string& latest) {
        TlsTestServer server(dir_.path(), [latest](const std::string&) {
            return testing::answer(200, R"({"passwords":")" + latest + R"("})");
        });
        const auto result = check(settings_for(server), program_path);
        EXPECT_TRUE(result.has_value()) << result.error();
        return result ? result->substr(result->find(R"("install_blocked":)")) : std::string();
    };

    EXPECT_EQ(blocked_of("1.0.3"), R"("install_blocked":null})");
    // 0555 removes the write permission from the owner as well, which is what an ordinary user's
    // check must notice.
    fs::permissions(program.parent_path(), static_cast<fs::perms>(0555));
    EXPECT_EQ(blocked_of("1.0.3"), R"("install_blocked":"A pasta do programa ()" + program.parent_path().string() +
                                ") não permite gravação, então esta cópia não pode se atualizar sozinha. Instale a nova "
                                "versão pelo mesmo meio usado na instalação (gerenciador de pacotes, make install ou "
                                R"(site de downloads)."})");
    // The folder is still read-only here, so the null comes from the published version being equal
    // to the current one.
    EXPECT_EQ(blocked_of("1.0.2"), R"("install_blocked":null})") << "no update: nothing to say";
    // Deleting the program file needs write permission on its folder, so it is given back before
    // the fixture goes. The checks above are EXPECTs, which do not return early and skip this.
    fs::permissions(program.parent_path(), fs::perms::owner_all);
}

TEST_F(UpdateCheck, ErrorStatusesFailAsConnectionFailures) {
    for (const int status : {404, 500}) {
        TlsTestServer server(dir_.path(), [status](const std::string&) { return testing::answer(status, "{}"); });
        expect_error(check(settings_for(server)), connect_failed,
                     "o servidor respondeu com o status HTTP " + std::to_string(status));
    }
}

TEST_F(UpdateCheck, BodiesThatAreNotOneJsonValueAreInvalid) {
    // The first two start with a complete JSON value, so a parser that stopped there would wrongly
    // accept them.
    for (const char* body : {R"({"passwords":"1.0.3"} {})", R"({"passwords":"1.0.3"} x)", "<html></html>", ""}) {
        TlsTestServer server(dir_.path(), [body](const std::string&) { return testing::answer(200, body); });
        expect_error(check(settings_for(server)), invalid_answer, "");
    }
}

// Kilobytes of this process's resident memory: now, and at its peak since the peak was last reset.
std::size_t status_kib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    // The colon keeps a longer field name with the same beginning from matching. stoul skips the
    // blanks and stops at the unit, and a missing field gives 0.
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stoul(line.substr(field.size() + 1));
    return 0;
}

// The temporary stream flushes and closes before the function returns, so the reset is done when
// the caller reads its baseline.
void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A version file of 10 MiB (blanks, made as they are sent): the check reads no further than 64 KiB of it.
TEST_F(UpdateCheck, AVersionFilePast64KiBIsRefusedAsItArrives) {
    // The server shares this process, so its memory counts too; pattern sends from one block of
    // about 64 KiB instead of holding 10 MiB.
    TlsTestServer server(dir_.path(), [](const std::string&) { return testing::pattern(" ", 10u << 20); });
    const auto settings = settings_for(server);
    (void)check(settings);  // the first check brings in the TLS and HTTP code and their tables
    // The order matters: reset after the warm-up check, then read the baseline, then measure, so
    // the peak belongs to the second check.
    reset_peak_memory();
    const std::size_t before = status_kib("VmRSS");
    const auto result = check(settings);
    const std::size_t peak = status_kib("VmHWM");
    expect_error(result, invalid_answer, "o arquivo de versão passa de 64 KiB");
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer keeps freed memory aside rather than reuse it: every allocation of the check stays resident.
    (void)before;
    (void)peak;
#else
    // The values are unsigned, so min stops a wrap: a peak of 5000 against 5200 before gives 0,
    // not a huge number. The bound is a tenth of the 10240 KiB body, so keeping the whole body
    // would fail.
    EXPECT_LT(peak - std::min(peak, before), 1024u) << "KiB resident at the peak: " << peak << ", before: " << before;
#endif
}

// A version file just past the limit, whose release date would otherwise go to the page whole.
TEST_F(UpdateCheck, AValidVersionFilePast64KiBIsRefused) {
    // The x's alone fill 64 KiB and the JSON around them goes past it. The body is otherwise
    // valid, so the size rule has to be what refuses it.
    const std::string body = R"({"passwords":"1.0.3","releasedAt":")" + std::string(64 * 1024, 'x') + R"("})";
    TlsTestServer server(dir_.path(), [&body](const std::string&) { return testing::answer(200, body); });
    expect_error(check(settings_for(server)), invalid_answer, "o arquivo de versão passa de 64 KiB");
}

TEST_F(UpdateCheck, AVersionThatIsNoShortVersionTextIsRefused) {
    // One text per rule: 4 + 36 = 40 characters is over the 32 allowed, the second holds markup,
    // and the third has a letter in front.
    for (const std::string& latest : {"1.0." + std::string(36, '3'), std::string("1.0.3<img src=x>"), std::string("v1.0.3")}) {
        TlsTestServer server(dir_.path(), [&latest](const std::string&) {
            return testing::answer(200, R"({"passwords":")" + latest + R"(","releasedAt":"2026-09-12"})");
        });
        expect_error(check(settings_for(server)), invalid_answer,
                     "a versão publicada não é um número de versão (dígitos e pontos, até 32 caracteres)");
    }
    TlsTestServer server(dir_.path(), [](const std::string&) {
        // Exactly at the limit. As a number, 32 digits would not fit in 64 bits, yet the version
        // must still be accepted.
        return testing::answer(200, R"({"passwords":")" + std::string(32, '1') + R"("})");
    });
    EXPECT_TRUE(check(settings_for(server)).has_value()) << "32 characters are a short version text";
}

TEST_F(UpdateCheck, AServerThatStallsFailsAfterTheLimit) {
    TlsTestServer server(dir_.path(), [](const std::string&) { return testing::stall_before_head(); });
    // A steady clock, so a change of the system time cannot distort the measurement.
    const auto started = std::chrono::steady_clock::now();
    const auto result = check(settings_for(server));
    const auto took = std::chrono::steady_clock::now() - started;
    expect_error(result, connect_failed, "o servidor não respondeu a tempo");
    // The limit is 6000 ms; 100 ms of slack below it allows for timer rounding, and the upper
    // bound leaves room for a slow machine.
    EXPECT_GE(took, 5900ms);
    EXPECT_LT(took, 9s);
}

TEST_F(UpdateCheck, ABodyThatStallsMidwayIsInvalid) {
    TlsTestServer server(dir_.path(), [](const std::string&) {
        // Five bytes, {"pas, follow a complete head with status 200, so the failure counts as a
        // bad answer and not as a failed connection.
        return testing::stall_in_body(R"({"passwords":"1.0.3"})", 5);
    });
    auto settings = settings_for(server);
    settings.check_limit = 1500ms;  // the same rule as the 6 s one, sooner
    expect_error(check(settings), invalid_answer, "o servidor não respondeu a tempo");
}

TEST_F(UpdateCheck, RedirectsArePlainHttpsOnly) {
    // The handler refers to server before its constructor has finished, which works because the
    // port is read when a request arrives, after the server is listening.
    TlsTestServer server(dir_.path(), [&](const std::string& path) {
        if (path == "/version.json") return testing::answer(302, "", "Location: " + server.plain_url() + "/plain.json\r\n");
        return testing::answer(200, R"({"passwords":"9.9.9"})");
    });
    expect_error(check(settings_for(server)), connect_failed, "");
    EXPECT_EQ(server.paths(), std::vector<std::string>{"/version.json"});
}

TEST_F(UpdateCheck, FollowsAnHttpsRedirect) {
    TlsTestServer server(dir_.path(), [&](const std::string& path) {
        // A relative address resolves against the current one, so this redirect stays on HTTPS.
        if (path == "/version.json") return testing::answer(301, "", "Location: /moved.json\r\n");
        return testing::answer(200, R"({"passwords":"1.0.2"})");
    });
    const auto result = check(settings_for(server));
    ASSERT_TRUE(result.has_value()) << result.error();
    // The second answer names the current version, so "has_update":false shows that its body was
    // the one read.
    EXPECT_NE(result->find(R"("has_update":false)"), std::string::npos);
}

TEST_F(UpdateCheck, AnUntrustedCertificateIsRefused) {
    TlsTestServer server(dir_.path(), [](const std::string&) { return testing::answer(200, R"({"passwords":"9"})"); });
    auto settings = settings_for(server);
    settings.ca_file = {};  // the system's store does not know the test's certificate
    expect_error(check(settings), connect_failed, "o certificado do servidor foi recusado");
    // The certificate is refused during the handshake, before a request is sent, so the server
    // records no path.
    EXPECT_TRUE(server.paths().empty());
}

TEST_F(UpdateCheck, NoServerAtAllIsAConnectionFailure) {
    // Relies on nothing listening on port 9 of the loopback address.
    UpdaterSettings settings{.current_version = "1.0.2", .base_url = "https://127.0.0.1:9", .ca_file = {},
                             .signing_key = {}, .check_limit = 6000ms, .download_limit = 60000ms};
    expect_error(check(settings), connect_failed, "não foi possível conectar ao servidor");
}

// The TCP sockets of this network namespace, named as descriptor links name them ("socket:[inode]").
std::set<std::string> tcp_socket_links() {
    std::set<std::string> links;
    for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the column names
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string field;
            // Stops after ten fields, leaving the tenth, the inode column, in field; inode 12345
            // becomes "socket:[12345]".
            for (int i = 0; i < 10 && fields >> field; ++i) {}
            links.insert("socket:[" + field + "]");
        }
    }
    return links;
}

// Drops links to other kinds of socket, such as the wake-up pair, by keeping those whose inode is
// in the TCP tables.
std::set<std::string> only_tcp(const std::set<std::string>& links) {
    const auto tcp = tcp_socket_links();
    std::set<std::string> kept;
    for (const auto& link : links) if (tcp.contains(link)) kept.insert(link);
    return kept;
}

// A link opened or a restart started while a check or a lookup is under way must not inherit its connection.
// (libcurl's internal wake-up socket pair stays inheritable: it has no option for it, and it reaches nothing.)
TEST(HttpsGet, AProgramStartedDuringATransferHoldsNoSocketOfIt) {
    core::testing::ScratchFolder dir;
    // The server's listening and accepted sockets also belong to this process, but they are opened
    // close-on-exec, so they do not show up in the child.
    TlsTestServer server(dir.path(), [](const std::string&) { return testing::answer(200, std::string(100, 'x')); });
    std::set<std::string> ours;
    std::set<std::string> inherited;
    const auto result = https_get({.url = server.base_url() + "/x", .limit = 6000ms, .ca_file = server.ca_file()},
                                  [&](std::string_view) -> AppResult<void> {
        // The body may come in several pieces; the child is started on the first one, while the
        // connection is still open.
        if (!ours.empty()) return {};
        ours = only_tcp(socket_links("/proc/self/fd"));
        pid_t child = 0;
        char sleep_path[] = "/bin/sleep";
        // Long enough for the child to be alive while its descriptors are read; it is killed right
        // after.
        char seconds[] = "30";
        char* argv[] = {sleep_path, seconds, nullptr};
        // With no file actions the child receives every descriptor that is not close-on-exec,
        // which is the condition under test.
        if (::posix_spawn(&child, sleep_path, nullptr, nullptr, argv, environ) != 0) return core::make_unexpected("spawn");
        // Read before the kill and the wait, since the child's /proc entry goes away once it is
        // reaped.
        inherited = only_tcp(socket_links("/proc/" + std::to_string(child) + "/fd"));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return {};
    });
    ASSERT_TRUE(result.has_value()) << result.error().text;
    EXPECT_FALSE(ours.empty()) << "the transfer's socket shows the check can see one";
    // The message is evaluated on failure only, when the set has a first element to name.
    EXPECT_TRUE(inherited.empty()) << *inherited.begin();
}

TEST(UpdateSettings, AddressesComeFromTheOneBase) {
    // The base has no slash at its end; each address adds its own, so the base's path /tarvek is
    // kept.
    const UpdaterSettings settings{.current_version = "1", .base_url = "https://u.example/tarvek", .ca_file = {},
                                   .signing_key = {}, .check_limit = 1ms, .download_limit = 1ms};
    EXPECT_EQ(version_file_url(settings), "https://u.example/tarvek/version.json");
    EXPECT_EQ(setup_url(settings), "https://u.example/tarvek/downloads/Tarvek-Passwords-Setup.exe");
    EXPECT_EQ(setup_manifest_url(settings), "https://u.example/tarvek/downloads/Tarvek-Passwords-Setup.manifest");
    EXPECT_EQ(setup_manifest_signature_url(settings), "https://u.example/tarvek/downloads/Tarvek-Passwords-Setup.manifest.sig");
    // 256 << 20 is 268435456 bytes, or 256 MiB.
    EXPECT_EQ(built_in_updater_settings().max_setup_size, 256ull << 20);
    // Pins the built-in version, so a new release must change this line as well.
    EXPECT_EQ(built_in_updater_settings().current_version, "1.0.2");
    EXPECT_EQ(built_in_updater_settings().base_url.rfind("https://", 0), 0u);
}

TEST(UpdateSettings, OnlyLoopbackHttpsAddressesCountAsLoopback) {
    // Any 127.x.x.x address counts, as do localhost and the bracketed IPv6 form, with or without a
    // port.
    for (const char* url : {"https://127.0.0.1:9", "https://127.1.2.3", "https://localhost:8443/x", "https://[::1]:1"})
        EXPECT_TRUE(is_loopback_https_url(url)) << url;
    // The host must match as a whole: a longer name that starts with a loopback one, a loopback
    // text before @ and one in the path are all refused. The last case shows that a slash at the
    // end is refused too, although a path such as /x is accepted above.
    for (const char* url : {"http://127.0.0.1:9", "https://127.0.0.1.evil.com", "https://localhost.evil.com",
                            "https://127.0.0.1@evil.com", "https://evil.com/127.0.0.1", "https://127.0.0.1:9/"})
        EXPECT_FALSE(is_loopback_https_url(url)) << url;
}

}  // namespace
}  // namespace tarvek::backend
