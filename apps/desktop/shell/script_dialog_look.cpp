/*
 * Describes the alert and confirmation boxes as plain data, free of GTK calls, and interprets the
 * button pressed.
 */
#include "apps/desktop/shell/script_dialog_look.h"

#include "apps/desktop/shell/app_config.h"

namespace tarvek::app {

ScriptDialogLook script_dialog_look(ScriptDialogKind kind) {
    if (kind == ScriptDialogKind::alert) {
        return {product_name, {{"_OK", ScriptDialogAnswer::ok}}, ScriptDialogAnswer::ok};
    }
    return {product_name, {{"_Cancelar", ScriptDialogAnswer::cancel}, {"_OK", ScriptDialogAnswer::ok}},
            ScriptDialogAnswer::ok};
}

// An empty optional never equals ok, so a box closed without a button is not confirmed.
bool script_dialog_confirmed(std::optional<ScriptDialogAnswer> pressed) { return pressed == ScriptDialogAnswer::ok; }

}  // namespace tarvek::app
