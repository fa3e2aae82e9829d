#pragma once

#include <vector>

class QDialog;
class QWidget;

// The dialogs of a window form a stack: each is a window-modal QDialog
// parented to the main window (never to another dialog), so the one opened
// last is on top and is the only one that takes input. Closing a dialog
// deletes it together with its body (WA_DeleteOnClose), which drops every
// result a job of the body delivers later (run_job with the body as context).
namespace tarvintel_ui::dialogs {

// The main window that hosts the dialogs of `from`: the window of `from`, or,
// when `from` sits inside one of our dialogs, the window below that dialog.
QWidget* dialog_host(QWidget* from);

// Parents `dialog` to the host of `from`, marks it for deletion on close,
// keeps it inside the screen (screen_fit.h), puts it on top of the stack
// and opens it (open(), never exec()).
void push_dialog(QWidget* from, QDialog* dialog);

// The open dialogs of the host of `from`, bottom first.
std::vector<QDialog*> open_dialogs(QWidget* from);
QDialog* top_dialog(QWidget* from);

// Closes the topmost dialog of the host of `from`; nothing when none is open.
void close_top_dialog(QWidget* from);

// Closes the dialog that holds `inside` (a body closing its own dialog).
void close_dialog_of(QWidget* inside);

}  // namespace tarvintel_ui::dialogs
