// The real program under Xvfb: the window as the window system sees it, the data directory, the page.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "apps/desktop/main/window_tests/child_process.h"
#include "apps/desktop/main/window_tests/window_fixture.h"

namespace tarvek::app::testing {
namespace {

// The names in a folder, its subfolders left out (the web view's own stores).
std::set<std::string> names_in(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (!entry.is_directory()) names.insert(entry.path().filename().string());
    return names;
}

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        program_ = start();
        window_ = wait_for_window();
        ASSERT_FALSE(window_.empty()) << program_->standard_error();
    }

    // prefix: what the program runs under (another D-Bus session, for one).
    std::unique_ptr<ChildProcess> start(const std::string& name = "program", std::vector<std::string> prefix = {}) {
        ChildOptions options;
        options.prefix = std::move(prefix);
        options.argv = {program_path.string()};
        options.environment["XDG_DATA_HOME"] = (folder_.path() / "data").string();
        options.stderr_file = folder_.path() / (name + ".stderr");
        return std::make_unique<ChildProcess>(options);
    }

    std::string property(const std::string& name) {
        return command_output({"xprop", "-id", window_, name});
    }

    TemporaryFolder folder_;
    std::unique_ptr<ChildProcess> program_;
    std::string window_;
};

TEST_F(RealWindow, HasItsTitleSizeLimitsAndIcon) {
    EXPECT_NE(property("_NET_WM_NAME").find(std::string("\"") + window_title + "\""), std::string::npos);
    EXPECT_NE(property("WM_NORMAL_HINTS").find("program specified minimum size: 860 by 580"), std::string::npos)
        << property("WM_NORMAL_HINTS");
    EXPECT_NE(command_output({"xdotool", "getwindowgeometry", window_}).find("Geometry: 1080x720"),
              std::string::npos);
    // 32 by 32 pixels, each 0xff10b981 (opaque #10b981) in ARGB.
    const std::string icon = command_output({"xprop", "-id", window_, "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"});
    std::smatch start;
    ASSERT_TRUE(std::regex_search(icon, start, std::regex(R"(_NET_WM_ICON = 32, 32, (\d+), (\d+))"))) << icon;
    EXPECT_EQ(start[1].str(), "4279286145");
    EXPECT_EQ(start[2].str(), "4279286145");
    EXPECT_EQ(icon.find("32, 32", start.position(0) + 20), std::string::npos) << "only the one 32x32 icon";
}

TEST_F(RealWindow, CreatesThePrivateDataDirectory) {
    const auto data_directory = folder_.path() / "data" / "tarvek" / "passwords";
    EXPECT_TRUE(std::filesystem::is_directory(data_directory));
    EXPECT_EQ(mode_of(data_directory), 0700u);
    EXPECT_EQ(mode_of(data_directory.parent_path()), 0700u);
}

TEST_F(RealWindow, RendersThePage) {
    // A window WebKit has not painted yet is one flat colour; the page brings text and shapes.
    std::string colours;
    for (int attempt = 0; attempt < 600; ++attempt) {
        colours = command_output({"sh", "-c", "import -window \"$0\" png:- | convert png:- -format %k info:", window_});
        if (!colours.empty() && std::stoi(colours) > 8) break;
    }
    ASSERT_FALSE(colours.empty());
    EXPECT_GT(std::stoi(colours), 8) << "the window stayed blank";
}

TEST_F(RealWindow, SecondStartActivatesTheFirstWindow) {
    auto second = start("second");
    EXPECT_EQ(second->wait(), 0) << second->standard_error();
    EXPECT_EQ(count_windows(), 1);
}

// A copy started from another desktop session (its own D-Bus session bus) cannot hand over to the first
// window, and must not open the vault beside it: it finds the data folder held, says so and ends.
TEST_F(RealWindow, AStartFromAnotherSessionShowsTheFolderIsHeldAndLeavesIt) {
    const auto data = folder_.path() / "data" / "tarvek" / "passwords";
    const std::string vault_bytes = "{\"version\": 1, \"salt\": \"\", \"nonce\": \"\", \"ciphertext\": \"\"}";
    core::testing::write_text(data / "vault.zvault", vault_bytes);
    const auto names_before = names_in(data);

    auto second = start("second", {"dbus-run-session", "--"});
    std::string box;
    for (int attempt = 0; attempt < 50 && box.empty(); ++attempt) {
        std::istringstream found(command_output({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Tarvek Passwords$"}));
        std::getline(found, box);
    }
    ASSERT_FALSE(box.empty()) << "no box; the second start said: " << second->standard_error();
    const std::string message = "O Tarvek Passwords já está aberto com este cofre em outra sessão ou em outro programa. "
                                "Feche-o lá antes de abri-lo aqui. Pasta de dados: " + data.string();
    EXPECT_NE(second->standard_error().find(message), std::string::npos) << second->standard_error();
    EXPECT_EQ(count_windows(), 1) << "no second window";

    // The box's button closes it, and with it the second start.
    command_output({"xdotool", "windowfocus", "--sync", box, "key", "--clearmodifiers", "Return"});
    EXPECT_EQ(second->wait(), 1) << second->standard_error();
    EXPECT_EQ(count_windows(), 1) << "the first window stays";
    EXPECT_EQ(core::testing::read_text(data / "vault.zvault"), vault_bytes);
    EXPECT_EQ(names_in(data), names_before) << "nothing was written beside the vault";
}

// A start in the session of a copy that shows the "already open" box hands over to that copy, which
// brings its box forward: never nothing.
TEST_F(RealWindow, AStartInTheSessionOfARefusedCopyBringsItsBoxForward) {
    const auto bus_file = folder_.path() / "bus";
    auto second = start("second", {"dbus-run-session", "--", "sh", "-c",
                                   "printf %s \"$DBUS_SESSION_BUS_ADDRESS\" > \"$0\" && shift && exec \"$@\"",
                                   bus_file.string(), "--"});
    std::string box;
    for (int attempt = 0; attempt < 50 && box.empty(); ++attempt) {
        std::istringstream found(command_output({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Tarvek Passwords$"}));
        std::getline(found, box);
    }
    ASSERT_FALSE(box.empty()) << "no box; the second start said: " << second->standard_error();
    const std::string bus = core::testing::read_text(bus_file);
    ASSERT_FALSE(bus.empty());

    command_output({"xdotool", "windowfocus", "--sync", window_});
    ChildOptions options;
    options.argv = {program_path.string()};
    options.environment["XDG_DATA_HOME"] = (folder_.path() / "data").string();
    options.environment["DBUS_SESSION_BUS_ADDRESS"] = bus;
    options.stderr_file = folder_.path() / "third.stderr";
    ChildProcess third(options);
    EXPECT_EQ(third.wait(), 0) << third.standard_error();
    std::string focused;
    for (int attempt = 0; attempt < 50; ++attempt) {
        focused = command_output({"xdotool", "getwindowfocus"});
        if (!focused.empty() && focused.back() == '\n') focused.pop_back();
        if (focused == box) break;
        usleep(100 * 1000);
    }
    EXPECT_EQ(focused, box) << "the box was not brought forward";
    EXPECT_EQ(count_windows(), 1) << "no second window";

    command_output({"xdotool", "windowfocus", "--sync", box, "key", "--clearmodifiers", "Return"});
    EXPECT_EQ(second->wait(), 1) << second->standard_error();
}

}  // namespace
}  // namespace tarvek::app::testing
