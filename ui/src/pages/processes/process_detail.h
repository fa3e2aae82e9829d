#pragma once

#include <QString>
#include <QWidget>

#include "device/processes.h"

namespace tarvintel_ui::pages::processes {

// One labelled line of the detail dialog: the label muted in a 64 px box,
// the value in the text colour taking the rest. The value's label gets the
// id "detail-value:" + label.
QWidget* detail_row(const QString& label, const QString& value, QWidget* parent);

// The body of the process detail dialog: the copy of one process row taken
// when the dialog opened.
class ProcessDetail : public QWidget {
    Q_OBJECT
public:
    explicit ProcessDetail(tarvintel_core::processes::ProcessEntry row, QWidget* parent = nullptr);

    const tarvintel_core::processes::ProcessEntry& row() const { return row_; }

private:
    tarvintel_core::processes::ProcessEntry row_;
};

}  // namespace tarvintel_ui::pages::processes
