#pragma once
// How the page's alert and confirmation boxes look in the program's own window: the title and the
// buttons, in the program's language, the confirming button the default.

#include <optional>
#include <string_view>
#include <vector>

namespace tarvek::app {

enum class ScriptDialogKind { alert, confirm };
enum class ScriptDialogAnswer { cancel, ok };

struct ScriptDialogButton {
    std::string_view label;  // with a GTK mnemonic
    ScriptDialogAnswer answer;
};

struct ScriptDialogLook {
    std::string_view title;
    std::vector<ScriptDialogButton> buttons;  // left to right
    ScriptDialogAnswer default_answer;
};

ScriptDialogLook script_dialog_look(ScriptDialogKind kind);

// What the page's call returns for the button pressed; closing the box without one counts as "Cancelar".
bool script_dialog_confirmed(std::optional<ScriptDialogAnswer> pressed);

}  // namespace tarvek::app
