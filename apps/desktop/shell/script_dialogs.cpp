/*
 * Shows the page's alerts and confirmations as GTK message boxes without blocking the main loop.
 * The signal handler builds the box from its description, keeps the dialog and view referenced in
 * a heap record, and returns at once. The response handler later passes the answer to WebKit,
 * closes the dialog and frees that record.
 */
#include "apps/desktop/shell/script_dialogs.h"

#include <optional>
#include <string>

#include <gtk/gtk.h>

#include "apps/desktop/shell/script_dialog_look.h"

namespace tarvek::app {
namespace {

// Created when the box is shown and deleted in on_response; the view is referenced for the same
// span.
struct OpenDialog {
    WebKitScriptDialog* script_dialog;  // one reference held until the box closes
    WebKitWebView* view;
};

int response_of(ScriptDialogAnswer answer) {
    return answer == ScriptDialogAnswer::ok ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL;
}

// Closing the box by the window manager or Escape sends another response code, which becomes no
// answer.
std::optional<ScriptDialogAnswer> answer_of(int response) {
    if (response == GTK_RESPONSE_OK) return ScriptDialogAnswer::ok;
    if (response == GTK_RESPONSE_CANCEL) return ScriptDialogAnswer::cancel;
    return std::nullopt;
}

// The answer must be set before the dialog is closed, because closing lets the page's script go on
// with the value it finds. The references are dropped last, after their final use.
void on_response(GtkDialog* box, int response, gpointer data) {
    auto* open = static_cast<OpenDialog*>(data);
    if (webkit_script_dialog_get_dialog_type(open->script_dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
        webkit_script_dialog_confirm_set_confirmed(open->script_dialog, script_dialog_confirmed(answer_of(response)));
    }
    gtk_widget_destroy(GTK_WIDGET(box));
    gtk_widget_set_has_tooltip(GTK_WIDGET(open->view), TRUE);
    webkit_script_dialog_close(open->script_dialog);
    webkit_script_dialog_unref(open->script_dialog);
    g_object_unref(open->view);
    delete open;
}

// A tooltip still shown over the page would cover the box.
void hide_tooltips(WebKitWebView* view) {
    gtk_widget_set_has_tooltip(GTK_WIDGET(view), FALSE);
    gtk_tooltip_trigger_tooltip_query(gtk_widget_get_display(GTK_WIDGET(view)));
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* script_dialog, gpointer) {
    const auto type = webkit_script_dialog_get_dialog_type(script_dialog);
    // Returning FALSE leaves the other kinds to WebKit's default handler.
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
    const auto look =
        script_dialog_look(type == WEBKIT_SCRIPT_DIALOG_ALERT ? ScriptDialogKind::alert : ScriptDialogKind::confirm);

    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    // A view not yet placed in a window has a toplevel that is no window; the box then gets no
    // parent.
    GtkWindow* window = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    // The page's text goes in as text, never as a format or markup.
    const auto flags = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);
    const auto icon = type == WEBKIT_SCRIPT_DIALOG_ALERT ? GTK_MESSAGE_WARNING : GTK_MESSAGE_QUESTION;
    GtkWidget* box = gtk_message_dialog_new(window, flags, icon, GTK_BUTTONS_NONE, "%s",
                                            webkit_script_dialog_get_message(script_dialog));
    gtk_window_set_title(GTK_WINDOW(box), std::string(look.title).c_str());
    for (const auto& button : look.buttons) {
        gtk_dialog_add_button(GTK_DIALOG(box), std::string(button.label).c_str(), response_of(button.answer));
    }
    gtk_dialog_set_default_response(GTK_DIALOG(box), response_of(look.default_answer));
    // Enter presses the focused button, so the default button takes the focus too.
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), response_of(look.default_answer)));

    hide_tooltips(view);
    // The extra reference tells WebKit that the dialog will be answered after this handler
    // returns.
    auto* open = new OpenDialog{webkit_script_dialog_ref(script_dialog), WEBKIT_WEB_VIEW(g_object_ref(view))};
    g_signal_connect(box, "response", G_CALLBACK(on_response), open);
    gtk_widget_show(box);
    return TRUE;
}

}  // namespace

void show_script_dialogs_in_window(WebKitWebView* view) {
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
}

}  // namespace tarvek::app
