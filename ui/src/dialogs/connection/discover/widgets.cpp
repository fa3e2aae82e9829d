#include "dialogs/connection/discover/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

#include "components/empty_state.h"
#include "components/text_label.h"
#include "theme/icons.h"
#include "theme/palette_style.h"

namespace tarvintel_ui::dialogs::discover {

QString count_of(size_t n) { return QString::number(static_cast<qulonglong>(n)); }

QLabel* muted_line(const QString& text, int px) {
    QLabel* label = components::text_label(text, px, theme::TextRole::Muted);
    label->setWordWrap(true);
    return label;
}

QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QTabBar* segmented(const char* id, const QStringList& labels) {
    auto* bar = new QTabBar;
    bar->setObjectName(QString::fromLatin1(id));
    bar->setDrawBase(false);
    bar->setExpanding(true);
    bar->setUsesScrollButtons(false);
    theme::set_palette_style_sheet(bar, QStringLiteral("QTabBar::tab { padding: 4px 6px; min-width: 0px; border: none;"
                                                       " background: {segment_track}; color: {foreground}; }"
                                                       "QTabBar::tab:selected { background: {segment_selected};"
                                                       " color: {segment_selected_foreground}; font-weight: 600; }"));
    for (const QString& label : labels) bar->addTab(label);
    return bar;
}

void set_busy(QPushButton* button, bool busy) {
    button->setEnabled(!busy);
    button->setProperty("loading", busy);
}

QWidget* result_list(const char* id, const std::vector<QWidget*>& rows, int max_height) {
    auto* content = new QWidget;
    QVBoxLayout* layout = column(content, 4);
    for (QWidget* row : rows) layout->addWidget(row);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QString::fromLatin1(id));
    scroll->setFocusPolicy(Qt::NoFocus);  // Tab stops at the controls inside, not at the area
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // As high as the rows up to the limit, scrolling beyond it; where the
    // tab has less room it gives way down to one row.
    const int one_row = rows.empty() ? 0 : rows.front()->sizeHint().height();
    scroll->setMinimumHeight(std::min(content->sizeHint().height(), one_row));
    scroll->setMaximumHeight(max_height);
    return scroll;
}

// The descriptions here fit one line of the dialog; unwrapped, the dialog's
// fixed-width sizing cannot cut their second line off.
QWidget* empty_state(const QString& title, const QString& description) {
    auto* state = new components::EmptyState(QStringLiteral("search"), title, description);
    if (auto* text = state->findChild<QLabel*>(QStringLiteral("empty-state-description"))) text->setWordWrap(false);
    return state;
}

void replace_content(QVBoxLayout* area, QWidget* content) {
    while (QLayoutItem* item = area->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the tree at once; deleted later, as its button may be
            // the one whose click is being handled.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    if (content) area->addWidget(content);
    area->addStretch(1);
}

QWidget* pushed_to_end(QWidget* child) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(child);
    return row;
}

}  // namespace tarvintel_ui::dialogs::discover
