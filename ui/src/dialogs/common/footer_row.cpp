/*
 * Builds the footer of a dialog body: a 1 px rule painted in the palette's Mid role above the
 * caller's row, 8 px apart. The single-widget overload pushes that widget to the right end with a
 * stretch, then reuses the layout overload.
 */
#include "dialogs/common/footer_row.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarvintel_ui::dialogs {

QWidget* top_rule() {
    auto* rule = new QFrame;
    rule->setFixedHeight(1);
    rule->setBackgroundRole(QPalette::Mid);
    // The background role paints only with auto-fill on; without it the 1 px frame stays
    // transparent.
    rule->setAutoFillBackground(true);
    return rule;
}

QWidget* footer_row(QLayout* content) {
    auto* footer = new QWidget;
    auto* layout = new QVBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(top_rule());
    layout->addLayout(content);
    return footer;
}

QWidget* footer_row(QWidget* trailing) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(trailing);
    return footer_row(row);
}

}  // namespace tarvintel_ui::dialogs
