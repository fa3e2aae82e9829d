#include "dialogs/common/view_dialog.h"

#include <QDialog>
#include <QVBoxLayout>

#include "dialogs/common/dialog_stack.h"
#include "dialogs/common/enter_key.h"

namespace tarvintel_ui::dialogs {

QDialog* open_view_dialog(QWidget* from, const QString& title, int width, QWidget* body) {
    auto* dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("view-dialog"));
    dialog->setWindowTitle(title);
    dialog->setFixedWidth(width);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(body);
    route_enter_key(dialog);
    dialog->adjustSize();
    push_dialog(from, dialog);
    return dialog;
}

}  // namespace tarvintel_ui::dialogs
