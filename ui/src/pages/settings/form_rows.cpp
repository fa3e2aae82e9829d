/*
 * Builds the shapes the settings form is assembled from. Each helper makes a new holder widget
 * with no parent and lays its pieces out with zero outer margins. The caller takes the holder over
 * by adding it to a layout. bare_column is the shared column setup for three of the helpers.
 */
#include "pages/settings/form_rows.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "components/text_label.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::settings {
namespace {

using components::text_label;

// Installs the layout on holder, so holder owns it. Only the gap between items varies.
QVBoxLayout* bare_column(QWidget* holder, int spacing) {
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

}  // namespace

// The title and the card are 8 px apart. Each row is moved into the card in list order, 12 px
// apart inside 16 px padding. An empty list leaves an empty card.
QWidget* section(const QString& title, std::initializer_list<QWidget*> rows) {
    auto* holder = new QWidget;
    QVBoxLayout* column = bare_column(holder, 8);
    column->addWidget(text_label(title, 13));

    auto* box = new QFrame(holder);
    box->setProperty("surface", QStringLiteral("card"));  // 1 px border in the border colour, rounded
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(16, 16, 16, 16);
    inner->setSpacing(12);
    for (QWidget* row : rows) inner->addWidget(row);
    column->addWidget(box);
    return holder;
}

// The stretch between the two pushes the control to the right end. 16 px is only the least gap
// between label and control.
QWidget* labeled_row(const QString& label, QWidget* control) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(text_label(label, 13), 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(control, 0, Qt::AlignVCenter);
    return holder;
}

// The caption sits 4 px above the control.
QWidget* labeled_field(const QString& label, QWidget* control) {
    auto* holder = new QWidget;
    QVBoxLayout* column = bare_column(holder, 4);
    QLabel* caption = text_label(label, 12);
    theme::set_text_role(caption, theme::TextRole::Muted);
    column->addWidget(caption);
    column->addWidget(control);
    return holder;
}

// Items keep their list order.
QWidget* tight_column(std::initializer_list<QWidget*> items) {
    auto* holder = new QWidget;
    QVBoxLayout* column = bare_column(holder, 4);
    for (QWidget* item : items) column->addWidget(item);
    return holder;
}

}  // namespace tarvintel_ui::pages::settings
