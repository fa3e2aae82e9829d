/*
 * Puts the output into a read-only, undo-free plain text box, capped at kOutputBodyMaxHeight and
 * set in small muted text. It then opens the box through open_view_dialog at kOutputDialogWidth,
 * which sizes and stacks the dialog.
 */
#include "dialogs/common/output_dialog.h"

#include <QPlainTextEdit>

#include "dialogs/common/view_dialog.h"
#include "theme/theme.h"

namespace tarvintel_ui::dialogs {

QDialog* open_output_dialog(QWidget* from, const QString& title, const QString& output) {
    auto* text = new QPlainTextEdit;
    text->setObjectName(QStringLiteral("dialog-output"));
    text->setReadOnly(true);
    text->setUndoRedoEnabled(false);
    text->setMaximumHeight(kOutputBodyMaxHeight);
    theme::set_text_size(text, 12);
    theme::set_text_role(text, theme::TextRole::Muted);
    text->setPlainText(output);
    return open_view_dialog(from, title, kOutputDialogWidth, text);
}

}  // namespace tarvintel_ui::dialogs
