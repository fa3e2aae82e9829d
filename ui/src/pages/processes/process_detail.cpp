/*
 * Lays out the body of the process detail dialog: one labelled line per field of a process entry
 * the dialog keeps its own copy of. ProcessDetail feeds detail_row the pid, user, name, resident
 * and virtual sizes and CPU share, turned to text by the process page's text helpers, which write
 * "—" for a missing value.
 */
#include "pages/processes/process_detail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

#include "components/text_label.h"
#include "components/toolbar.h"
#include "pages/processes/process_texts.h"

namespace tarvintel_ui::pages::processes {

QWidget* detail_row(const QString& label, const QString& value, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* name = components::text_label(label, 12, theme::TextRole::Muted, row);
    name->setFixedWidth(64);
    QLabel* text = components::text_label(value, 12, theme::TextRole::Normal, row);
    // The id is built from the label alone, so a value is found by its row's label; two rows with
    // one label would share an id.
    text->setObjectName(QStringLiteral("detail-value:") + label);
    text->setWordWrap(true);
    // The value can be selected with the mouse, so a pid or name can be copied, but not edited.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(name);
    layout->addWidget(text, 1);
    return row;
}

ProcessDetail::ProcessDetail(tarvintel_core::processes::ProcessEntry row, QWidget* parent)
    : QWidget(parent), row_(std::move(row)) {
    setObjectName(QStringLiteral("proc-detail-body"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->addWidget(detail_row(QStringLiteral("PID"), QString::number(row_.pid), this));
    layout->addWidget(detail_row(QStringLiteral("用户"), user_text(row_), this));
    layout->addWidget(detail_row(QStringLiteral("名称"), QString::fromStdString(row_.name), this));
    layout->addWidget(detail_row(QStringLiteral("RSS"), kb_detail(row_.rss_kb), this));
    layout->addWidget(detail_row(QStringLiteral("VSZ"), kb_detail(row_.vsz_kb), this));
    layout->addWidget(detail_row(QStringLiteral("CPU"), cpu_detail(row_.cpu), this));
}

}  // namespace tarvintel_ui::pages::processes
