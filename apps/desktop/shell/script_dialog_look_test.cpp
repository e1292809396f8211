/*
 * Checks the description of each box and the reading of its answer without opening a window, since
 * both are plain values.
 */
#include "apps/desktop/shell/script_dialog_look.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvek::app {
namespace {

// Copies the labels in order into strings, so one comparison covers their number, text and
// sequence.
std::vector<std::string> labels(const ScriptDialogLook& look) {
    std::vector<std::string> out;
    for (const auto& button : look.buttons) out.emplace_back(button.label);
    return out;
}

TEST(ScriptDialogLook, AlertHasOneOkButton) {
    const auto look = script_dialog_look(ScriptDialogKind::alert);
    EXPECT_EQ(look.title, "Tarvek Passwords");
    EXPECT_EQ(labels(look), (std::vector<std::string>{"_OK"}));
    EXPECT_EQ(look.default_answer, ScriptDialogAnswer::ok);
}

TEST(ScriptDialogLook, ConfirmationOffersCancelarThenOkAsTheDefault) {
    const auto look = script_dialog_look(ScriptDialogKind::confirm);
    EXPECT_EQ(look.title, "Tarvek Passwords");
    EXPECT_EQ(labels(look), (std::vector<std::string>{"_Cancelar", "_OK"}));
    // The labels alone would not reveal swapped answers, where the button reading "_Cancelar"
    // confirms; these two lines tie each position to its answer.
    EXPECT_EQ(look.buttons[0].answer, ScriptDialogAnswer::cancel);
    EXPECT_EQ(look.buttons[1].answer, ScriptDialogAnswer::ok);
    EXPECT_EQ(look.default_answer, ScriptDialogAnswer::ok);
}

TEST(ScriptDialogLook, OnlyOkConfirms) {
    EXPECT_TRUE(script_dialog_confirmed(ScriptDialogAnswer::ok));
    EXPECT_FALSE(script_dialog_confirmed(ScriptDialogAnswer::cancel));
    // No button pressed has to read the same as cancel.
    EXPECT_FALSE(script_dialog_confirmed(std::nullopt));  // closed by the window manager or Escape
}

}  // namespace
}  // namespace tarvek::app
