/*
 * Builds the frame that view dialogs share: a fixed width, a kViewDialogMargin border and the body
 * as the only content. Enter routing is installed before the dialog is sized and pushed.
 */
#include "dialogs/common/view_dialog.h"

#include <QDialog>
#include <QVBoxLayout>

#include "dialogs/common/dialog_stack.h"
#include "dialogs/common/enter_key.h"
#include "dialogs/common/screen_fit.h"

namespace tarvintel_ui::dialogs {

QDialog* open_view_dialog(QWidget* from, const QString& title, int width, QWidget* body) {
    auto* dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("view-dialog"));
    dialog->setWindowTitle(title);
    dialog->setFixedWidth(width);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(kViewDialogMargin, kViewDialogMargin, kViewDialogMargin, kViewDialogMargin);
    // body_room is measured on the screen of `from`, so a body whose least height exceeds that
    // room goes into a scroll area instead.
    layout->addWidget(scrolled_if_taller(body, body_room(from)));
    route_enter_key(dialog);
    dialog->adjustSize();
    push_dialog(from, dialog);
    return dialog;
}

}  // namespace tarvintel_ui::dialogs
