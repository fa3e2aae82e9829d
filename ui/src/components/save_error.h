#pragma once

#include <QString>

#include "base/result.h"

class QWidget;

namespace tarvintel_ui::components {

// A store that could not be written (a full or read-only disk): logs the
// error and toasts it in the window of `from`. The change itself stands for
// this run. Does nothing when `saved` succeeded.
void report_save_error(const QWidget* from, const QString& what, const tarvintel_core::Result<void>& saved);
// The same for a failure already turned into its text.
void report_save_error(const QWidget* from, const QString& what, const QString& error);

}  // namespace tarvintel_ui::components
