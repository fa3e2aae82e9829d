#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace tarvintel_ui::dialogs {

inline constexpr int kOutputDialogWidth = 560;
inline constexpr int kOutputBodyMaxHeight = 360;

// Shows the text output of a command in a read-only dialog over the window
// of `from`: a copy of `title` and of `output` in a scrolling text box
// ("dialog-output") at most 360 px high. Nothing refers back to the caller.
QDialog* open_output_dialog(QWidget* from, const QString& title, const QString& output);

}  // namespace tarvintel_ui::dialogs
