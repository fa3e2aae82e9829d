#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace tarvintel_ui::dialogs {

// Opens `body` as the whole content of a dialog over the window of `from`:
// the dialog has `title`, is `width` logical pixels wide and as high as the
// body needs, as far as the screen allows (screen_fit.h). It has no buttons of its own; the body draws them and closes
// the dialog with close_dialog_of(this). The dialog takes ownership of the
// body: closing it (also by Escape or the window's close button) deletes
// both, so a job started with the body as context delivers nothing later.
// Returns the dialog, already open on top of the stack.
QDialog* open_view_dialog(QWidget* from, const QString& title, int width, QWidget* body);

}  // namespace tarvintel_ui::dialogs
