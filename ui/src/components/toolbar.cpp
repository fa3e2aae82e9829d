/*
 * Small factories for the widgets of a page's top bar; each creates its widget under `parent`,
 * gives it an object name where one is passed, and returns it. make_bar installs the horizontal
 * layout that bar_layout reads back. Border colours come from palette style sheets with a {border}
 * placeholder.
 */
#include "components/toolbar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "components/elided_label.h"
#include "components/text_label.h"

#include "theme/icons.h"
#include "theme/palette_style.h"
#include "theme/theme.h"

namespace tarvintel_ui::components {
namespace {}  // namespace

QFrame* make_bar(QWidget* parent, int height) {
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("page-bar"));
    bar->setFixedHeight(height);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    theme::set_palette_style_sheet(
        bar, QStringLiteral("QFrame#page-bar { border: none; border-bottom: 1px solid {border}; }"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(8);
    return bar;
}

// Expects a frame made by make_bar, whose layout is the QHBoxLayout installed there.
QHBoxLayout* bar_layout(QFrame* bar) { return static_cast<QHBoxLayout*>(bar->layout()); }

QPushButton* tool_button(const QString& id, const QString& icon, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(theme::icons::icon(icon), text, parent);
    button->setObjectName(id);
    return button;
}

QWidget* progress_box(const QString& id, int width, QWidget* parent) {
    // The bar sits inside a fixed-width box, so the layout gives it that width while the bar
    // itself stays 6 px high.
    auto* box = new QWidget(parent);
    box->setFixedWidth(width);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* progress = new QProgressBar(box);
    progress->setObjectName(id);
    // A range of 0 to 0 makes QProgressBar show a busy, indeterminate bar instead of a fill level.
    progress->setRange(0, 0);
    progress->setValue(0);
    progress->setTextVisible(false);
    progress->setFixedHeight(6);
    layout->addWidget(progress);
    return box;
}

components::ElidedLabel* status_label(const QString& id, int max_width, QWidget* parent) {
    auto* label = components::elided_text_label(QString(), 12, theme::TextRole::Accent, parent, id);
    label->setMaximumWidth(max_width);
    // A Preferred horizontal policy lets the layout give the label less than its text width, up to
    // max_width at most.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return label;
}

QWidget* vertical_separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedSize(1, 20);
    theme::set_palette_style_sheet(line, QStringLiteral("background: {border}; border: none;"));
    // The line is wrapped in a box whose 4 px side margins keep the buttons around it clear.
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(line);
    return box;
}

}  // namespace tarvintel_ui::components
