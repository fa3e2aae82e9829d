/*
 * Creates a single-file open dialog that deletes itself when closed and is sized to fit the
 * window. After each folder loads, it widens its list columns to their content.
 */
#include "components/file_picker.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

namespace tarvintel_ui::components {

QFileDialog* file_picker(QWidget* parent, const QString& title, const QString& filter) {
    auto* dialog = new QFileDialog(parent, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(filter);
    // Room for a name, its size, type and date side by side, within the window.
    if (parent != nullptr) dialog->resize(QSize(780, 460).boundedTo(parent->window()->size()));
    // When no file-system model child is found, nothing is connected and the columns keep their
    // default widths.
    if (auto* model = dialog->findChild<QFileSystemModel*>()) {
        QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog, [dialog] {
            for (QTreeView* view : dialog->findChildren<QTreeView*>()) {
                view->header()->resizeSections(QHeaderView::ResizeToContents);
            }
        });
    }
    return dialog;
}

}  // namespace tarvintel_ui::components
