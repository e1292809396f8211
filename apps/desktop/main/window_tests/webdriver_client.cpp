/*
 * Starts a WebKitWebDriver process on a loopback port and drives the program through it with JSON
 * over HTTP. The constructor retries the session request until the driver listens, and keeps a
 * failure in `error_` instead of throwing. The page operations build on `send`, which returns the
 * answer's "value" whether it holds a result or an error object, so callers tell the two apart by
 * shape. Elements are looked up first and then addressed by the reference that came back, under
 * the current session id.
 */
#include "apps/desktop/main/window_tests/webdriver_client.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvek::app::testing {
namespace {

// A port that was free a moment ago (the driver takes no port 0).
int free_loopback_port() {
    // Binding to port 0 lets the kernel pick an unused port, and getsockname reads back which one.
    // The socket is closed before returning, so that the driver can bind the same number.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

// libcurl may deliver one response in several pieces, so each is appended. Returning a count other
// than the bytes received would make curl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

}  // namespace

WebDriverSession::WebDriverSession(const std::filesystem::path& program, const std::filesystem::path& data_home,
                                   const std::filesystem::path& work_dir,
                                   const std::map<std::string, std::optional<std::string>>& environment) {
    const int port = free_loopback_port();
    base_ = "http://127.0.0.1:" + std::to_string(port);
    ChildOptions options;
    options.argv = {"WebKitWebDriver", "--host=127.0.0.1", "--port=" + std::to_string(port)};
    options.environment = environment;
    // Set after the caller's map is copied, so `data_home` wins over an XDG_DATA_HOME given there.
    options.environment["XDG_DATA_HOME"] = data_home.string();
    options.stderr_file = work_dir / "webdriver.stderr";
    driver_ = std::make_unique<ChildProcess>(options);

    // The driver takes a moment to listen; the session request is retried until it connects.
    // A navigation the shell wrongly lets through never finishes loading: fail within the test's time.
    const nlohmann::json capabilities = {
        {"capabilities",
         {{"alwaysMatch",
           {{"webkitgtk:browserOptions", {{"binary", program.string()}, {"args", {"--automation"}}}},
            {"timeouts", {{"pageLoad", 60000}, {"script", 60000}}}}}}}};
    // At most 200 attempts with 50 ms between them, about 10 seconds of pauses. Only a null answer
    // is retried; any other answer without a session id is final and goes into `error_`.
    for (int attempt = 0; attempt < 200 && session_id_.empty(); ++attempt) {
        auto answer = send("POST", "/session", capabilities);
        if (answer.contains("sessionId")) {
            session_id_ = answer["sessionId"].get<std::string>();
        } else if (!answer.is_null()) {
            error_ = answer.dump();
            return;
        } else {
            usleep(50 * 1000);  // connection refused: the driver is not listening yet
        }
    }
    if (session_id_.empty() && error_.empty()) error_ = "WebKitWebDriver never answered";
}

// The session is deleted first because that request needs a running driver.
WebDriverSession::~WebDriverSession() {
    end();
    if (driver_) driver_->terminate();
}

void WebDriverSession::end() {
    // With the id cleared below, a second call does nothing, so a test may end the session early
    // and the destructor can still call this.
    if (session_id_.empty()) return;
    send("DELETE", "/session/" + session_id_, nullptr);
    session_id_.clear();
}

nlohmann::json WebDriverSession::execute(const std::string& script, const nlohmann::json& args) {
    return send("POST", "/session/" + session_id_ + "/execute/sync", {{"script", script}, {"args", args}});
}

// Unlike `execute`, the answer comes only when the script calls the callback that WebDriver
// appends after `args`.
nlohmann::json WebDriverSession::execute_async(const std::string& script, const nlohmann::json& args) {
    return send("POST", "/session/" + session_id_ + "/execute/async", {{"script", script}, {"args", args}});
}

std::string WebDriverSession::current_url() {
    auto url = send("GET", "/session/" + session_id_ + "/url", nullptr);
    // An error object is returned as its JSON text, so a failed comparison in a test shows what
    // went wrong.
    return url.is_string() ? url.get<std::string>() : url.dump();
}

std::string WebDriverSession::find(const std::string& using_strategy, const std::string& value) {
    auto element = send("POST", "/session/" + session_id_ + "/element", {{"using", using_strategy}, {"value", value}});
    // The WebDriver standard's fixed key for an element reference. An error object lacks it, so an
    // element that is not found gives an empty string.
    constexpr const char* element_key = "element-6066-11e4-a52e-4f735466cecf";
    if (!element.is_object() || !element.contains(element_key)) return {};
    return element[element_key].get<std::string>();
}

bool WebDriverSession::click_element(const std::string& element) {
    if (element.empty()) return false;
    // WebDriver answers a completed click with null and a refused one with an error object. The
    // command has no parameters but still needs a JSON object as its body.
    return send("POST", "/session/" + session_id_ + "/element/" + element + "/click", nlohmann::json::object())
        .is_null();
}

bool WebDriverSession::click(const std::string& selector) { return click_element(find("css selector", selector)); }

bool WebDriverSession::click_button(const std::string& text) {
    // The texts of the page hold no quotes.
    return click_element(find("xpath", "//button[normalize-space()='" + text + "']"));
}

bool WebDriverSession::send_keys(const std::string& selector, const std::string& text) {
    const auto element = find("css selector", selector);
    if (element.empty()) return false;
    return send("POST", "/session/" + session_id_ + "/element/" + element + "/value", {{"text", text}}).is_null();
}

bool WebDriverSession::wait_for(const std::string& condition) {
    // The page polls on its own animation frames; the session's script time-out bounds the wait.
    auto result = execute_async("const done = arguments[0];"
                                "const check = () => { try { if (" + condition + ") return done(true); } catch (e) {}"
                                "  requestAnimationFrame(check); };"
                                "check();");
    // A script time-out comes back as an error object, which does not equal true.
    return result == true;
}

// The answer's "value", or null when the driver could not be reached.
nlohmann::json WebDriverSession::send(const std::string& method, const std::string& path,
                                      const nlohmann::json& body) {
    CURL* curl = curl_easy_init();
    std::string response;
    const std::string url = base_ + path;
    // curl does not copy CURLOPT_POSTFIELDS, so this string has to live until the transfer is
    // done.
    const std::string payload = body.is_null() ? std::string() : body.dump();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Keeps proxy settings in the environment from diverting the loopback requests.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    if (method == "POST") curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response);
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // An HTTP error status still counts as CURLE_OK here, so the driver's error objects reach the
    // caller.
    if (code != CURLE_OK) return nullptr;
    // The last argument turns exceptions off: text that is not JSON gives a discarded value, and
    // the raw response is returned as a JSON string.
    auto parsed = nlohmann::json::parse(response, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("value")) return response;
    return parsed["value"];
}

}  // namespace tarvek::app::testing
