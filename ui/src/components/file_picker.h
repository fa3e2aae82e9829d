#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace tarvintel_ui::components {

// A picker for one existing file, not yet opened: deleted when closed, and,
// where the dialog is Qt's own, its columns as wide as what they show once
// the folder is read, so that no name, type or date is cut.
QFileDialog* file_picker(QWidget* parent, const QString& title, const QString& filter);

}  // namespace tarvintel_ui::components
