// The running program's local server, asked on its fixed port as the browser extension asks it.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "apps/desktop/main/window_tests/child_process.h"
#include "apps/desktop/main/window_tests/window_fixture.h"

namespace tarvek::app::testing {
namespace {

struct HttpReply {
    long status = 0;
    std::string body;
};

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

HttpReply get(const std::string& url) {
    HttpReply reply;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(curl);
    return reply;
}

TEST(RunningProgram, AnswersTheExtensionsStatusOnItsPort) {
    TemporaryFolder folder;
    ChildOptions options;
    options.argv = {program_path.string()};
    options.environment["XDG_DATA_HOME"] = (folder.path() / "data").string();
    options.stderr_file = folder.path() / "program.stderr";
    ChildProcess program(options);
    ASSERT_FALSE(wait_for_window().empty()) << program.standard_error();

    const HttpReply reply = get("http://127.0.0.1:48520/api/v1/status");
    EXPECT_EQ(reply.status, 200) << program.standard_error();
    EXPECT_NE(reply.body.find(R"("app":"Tarvek Passwords","is_unlocked":false)"), std::string::npos) << reply.body;
    EXPECT_NE(reply.body.find(R"("port":48520,"version":"1.0.0")"), std::string::npos) << reply.body;
    EXPECT_EQ(get("http://127.0.0.1:48520/api/v1/nothing").status, 404);
}

}  // namespace
}  // namespace tarvek::app::testing
