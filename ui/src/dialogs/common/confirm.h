#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace tarvintel_ui::dialogs {

// What a confirmed action receives: the main window the confirmation was
// opened over (for toasts and further dialogs).
using ConfirmAction = std::function<void(QWidget* window)>;

// Asks before an action that cannot be undone: a dialog titled `title` with
// `message` as plain text and the buttons "取消" and "确定" (danger style
// when `danger`, else primary) on top of the dialogs of the window of
// `from`. Returns at once. `on_confirm` runs once, on the UI thread, only
// when "确定" is pressed, and the confirmation then closes whatever it did;
// "取消", Escape and the window's close button run nothing.
//
// The callback captures copies of the data it acts on and reaches the view
// that asked only through guarded() (state/guarded.h), so a view closed in the
// meantime is skipped silently.
QDialog* confirm(QWidget* from, const QString& title, const QString& message, bool danger, ConfirmAction on_confirm);

}  // namespace tarvintel_ui::dialogs
