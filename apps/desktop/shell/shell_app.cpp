/*
 * Runs the program as a single-instance GTK application. Opening it registers the application id,
 * which settles whether this process is the first or a later start. A first start runs the main
 * loop and builds its window on activation, while a later one passes its activation to the running
 * process. An error box can also be shown instead of the window.
 */
#include "apps/desktop/shell/shell_app.h"

#include <gtk/gtk.h>

#include <string>
#include <utility>

#include "apps/desktop/shell/app_config.h"
#include "apps/desktop/shell/app_web_view.h"

namespace tarvek::app {
namespace {

// Lives on the stack of run for as long as the main loop turns; the context and options are only
// referenced and must outlast it.
struct Shell {
    const AppContext& context;
    const ShellOptions& options;
    GtkWidget* window = nullptr;
};

GdkPixbuf* create_window_icon() {
    GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, window_icon_size, window_icon_size);
    // The fill colour is RGBA with alpha in the low byte: 0x112233 becomes 0x112233ff, fully
    // opaque.
    gdk_pixbuf_fill(icon, (window_icon_rgb << 8) | 0xffu);
    return icon;
}

GtkWidget* create_main_window(GtkApplication* application, const Shell& shell) {
    GtkWidget* window = gtk_application_window_new(application);
    gtk_window_set_title(GTK_WINDOW(window), std::string(window_title).c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), window_width, window_height);
    GdkGeometry limits{};
    limits.min_width = window_min_width;
    limits.min_height = window_min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
    GdkPixbuf* icon = create_window_icon();
    gtk_window_set_icon(GTK_WINDOW(window), icon);
    // The window keeps its own reference to the icon.
    g_object_unref(icon);

    WebKitWebView* view = create_app_web_view(shell.context, shell.options);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    // Keystrokes go to the page from the start, without a click first.
    gtk_widget_grab_focus(GTK_WIDGET(view));
    return window;
}

void on_activate(GtkApplication* application, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    // A later start activates this process again; the existing window is then brought forward
    // instead of a second one being built.
    if (shell.window == nullptr) {
        shell.window = create_main_window(application, shell);
    }
    gtk_window_present(GTK_WINDOW(shell.window));
}

// The program reads no command-line options, so GTK sees none.
int run_application(GtkApplication* application) {
    char program[] = "tarvek-passwords";
    // The count of 1 passed below covers the program name alone; the null ends the array.
    char* argv[] = {program, nullptr};
    return g_application_run(G_APPLICATION(application), 1, argv);
}

}  // namespace

backend::AppResult<ShellApplication> ShellApplication::open(bool automation) {
    // Unlike gtk_init, this reports a missing display by its return value instead of ending the
    // process.
    if (!gtk_init_check(nullptr, nullptr)) {
        return core::make_unexpected(std::string("não foi possível abrir a tela"));
    }
    // Under WebDriver every session starts its own process, so none may hand over to a running one.
    const auto flags = automation ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS;
    // The wrapper owns the application from here, so the error return below releases it too.
    ShellApplication shell(gtk_application_new(std::string(app_identifier).c_str(), flags));
    GError* error = nullptr;
    // Registering now, before the main loop, is what makes is_second_start meaningful.
    if (!g_application_register(G_APPLICATION(shell.application_), nullptr, &error)) {
        std::string cause = error != nullptr ? error->message : "";
        g_clear_error(&error);
        return core::make_unexpected(std::move(cause));
    }
    return shell;
}

// The source is left null so that only one of the two destructors drops the reference.
ShellApplication::ShellApplication(ShellApplication&& other) noexcept
    : application_(std::exchange(other.application_, nullptr)) {}

ShellApplication::~ShellApplication() {
    if (application_ != nullptr) g_object_unref(application_);
}

bool ShellApplication::is_second_start() const { return g_application_get_is_remote(G_APPLICATION(application_)); }

// In a remote instance, running sends the activation to the first process and returns without a
// window here.
int ShellApplication::hand_over() { return run_application(application_); }

int ShellApplication::run(const AppContext& context, const ShellOptions& options) {
    Shell shell{context, options};
    // Passing the address of a local works because the call below returns only when the
    // application has finished.
    g_signal_connect(application_, "activate", G_CALLBACK(on_activate), &shell);
    return run_application(application_);
}

void ShellApplication::refuse(const std::string& text) {
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
                                            text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), std::string(product_name).c_str());
    // This start holds the application's id while the box is up: a later start hands over to it, and
    // must then find the box, not nothing.
    const gulong handler = g_signal_connect_swapped(application_, "activate", G_CALLBACK(gtk_window_present), box);
    // Runs a nested main loop until the box is answered, during which activations from later
    // starts still arrive.
    gtk_dialog_run(GTK_DIALOG(box));
    // Disconnected before the box is destroyed, or a later activation would present a widget that
    // is gone.
    g_signal_handler_disconnect(application_, handler);
    gtk_widget_destroy(box);
}

}  // namespace tarvek::app
