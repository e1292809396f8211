#pragma once
// The desktop application: one instance per user session, one window with the app's page.

#include <string>

#include "apps/desktop/shell/app_context.h"
#include "apps/desktop/shell/shell_options.h"
#include "apps/desktop/backend/app_result.h"

typedef struct _GtkApplication GtkApplication;

namespace tarvek::app {

// The GTK application, registered with the session bus before anything else of the program starts, so
// a second start in the same session hands over to the first before it touches the data folder.
class ShellApplication {
public:
    // Opens the display and registers the application id with the session (under WebDriver every start
    // is a first one). Fails with the cause when the display cannot be opened or the registration fails.
    static backend::AppResult<ShellApplication> open(bool automation);

    ShellApplication(ShellApplication&& other) noexcept;
    ShellApplication(const ShellApplication&) = delete;
    ShellApplication& operator=(const ShellApplication&) = delete;
    ShellApplication& operator=(ShellApplication&&) = delete;
    ~ShellApplication();

    // True when another start in this session has the window.
    bool is_second_start() const;
    // For a second start: activates the first start's window; the exit status.
    int hand_over();
    // Opens the window and runs the GTK event loop on this thread until the window closes; returns the
    // application's exit status.
    int run(const AppContext& context, const ShellOptions& options);
    // For a first start that may not open the vault: shows the text in a modal error box of the program's
    // own and returns once the user has closed it; a later start in this session brings the box forward.
    void refuse(const std::string& text);

private:
    explicit ShellApplication(GtkApplication* application) : application_(application) {}

    GtkApplication* application_;
};

}  // namespace tarvek::app
