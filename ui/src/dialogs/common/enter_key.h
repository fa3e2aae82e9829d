#pragma once

class QDialog;
class QPushButton;
class QWidget;

// Enter in a dialog: a focused button takes it itself (it presses that
// button); Enter that no control takes, as from a line edit, presses the
// button named for the focused field, else the dialog's primary action, and
// never any other button (Qt would press the first button in the focus
// chain, which may be a destructive one).
namespace tarvintel_ui::dialogs {

// The dialog's primary action (保存, 连接, 配对 …).
void set_primary_action(QPushButton* button);

// Enter in `field` presses `button` instead of the dialog's primary action.
void set_enter_button(QWidget* field, QPushButton* button);

// Installs the rule above on `dialog`; the dialog frames call it once their
// content is in place.
void route_enter_key(QDialog* dialog);

}  // namespace tarvintel_ui::dialogs
