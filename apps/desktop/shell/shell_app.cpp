#include "apps/desktop/shell/shell_app.h"

#include <gtk/gtk.h>

#include "apps/desktop/shell/app_config.h"
#include "apps/desktop/shell/app_web_view.h"

namespace tarvek::app {
namespace {

struct Shell {
    const AppContext& context;
    const ShellOptions& options;
    GtkWidget* window = nullptr;
};

GdkPixbuf* create_window_icon() {
    GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, window_icon_size, window_icon_size);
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
    g_object_unref(icon);

    WebKitWebView* view = create_app_web_view(shell.context, shell.options);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(GTK_WIDGET(view));
    return window;
}

void on_activate(GtkApplication* application, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    if (shell.window == nullptr) {
        shell.window = create_main_window(application, shell);
    }
    gtk_window_present(GTK_WINDOW(shell.window));
}

}  // namespace

backend::AppResult<int> run_shell(const AppContext& context, const ShellOptions& options) {
    if (!gtk_init_check(nullptr, nullptr)) {
        return core::make_unexpected(std::string("não foi possível abrir a tela"));
    }
    // Under WebDriver every session starts its own process, so none may hand over to a running one.
    const auto flags = options.automation ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS;
    GtkApplication* application = gtk_application_new(std::string(app_identifier).c_str(), flags);
    Shell shell{context, options};
    g_signal_connect(application, "activate", G_CALLBACK(on_activate), &shell);
    // The program reads no command-line options, so GTK sees none.
    char program[] = "tarvek-passwords";
    char* argv[] = {program, nullptr};
    const int status = g_application_run(G_APPLICATION(application), 1, argv);
    g_object_unref(application);
    return status;
}

}  // namespace tarvek::app
