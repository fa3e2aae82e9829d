#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace tarvintel_ui::dialogs {

enum class ButtonStyle { Primary, Danger };

// A dialog with a title, a plain-text message and the footer buttons cancel
// ("dialog-cancel", default style) and OK ("dialog-ok", in `ok_style`).
struct MessageDialogContent {
    QString title;
    QString message;
    QString ok_label;
    QString cancel_label;
    ButtonStyle ok_style = ButtonStyle::Primary;
};

// Opens it on top of the dialogs of the window of `from` and returns at
// once. OK runs `on_ok` (once, however often it is clicked) and then closes
// the dialog, whatever `on_ok` did. Cancel, Escape and the window's close
// button close it and run nothing.
QDialog* open_message_dialog(QWidget* from, const MessageDialogContent& content, std::function<void()> on_ok);

}  // namespace tarvintel_ui::dialogs
