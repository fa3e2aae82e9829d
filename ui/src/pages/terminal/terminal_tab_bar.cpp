/*
 * Shows the terminal tabs as a QTabBar row followed by a new-tab button, and turns their clicks
 * into the select_requested, close_requested and new_tab_requested signals, carrying tab indices.
 * The page pushes its state in through show_tabs. The tabs are rebuilt only when the titles or
 * count differ, and signals are blocked meanwhile, so the page's own updates never come back to it
 * as select requests.
 */
#include "pages/terminal/terminal_tab_bar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>

#include "theme/icons.h"
#include "theme/palette_style.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::terminal {
namespace {

// The index in the object name and in the click handler is fixed when the box is made, so any
// change to the list of tabs must rebuild every box.
QToolButton* close_box(int index) {
    auto* box = new QToolButton;
    box->setObjectName(QStringLiteral("terminal-tab-close:%1").arg(index));
    box->setIcon(theme::icons::icon(QStringLiteral("close"), &theme::Palette::muted_foreground));
    box->setIconSize(QSize(12, 12));
    box->setFixedSize(16, 16);
    box->setAutoRaise(true);
    box->setCursor(Qt::PointingHandCursor);
    box->setFocusPolicy(Qt::NoFocus);
    box->setToolTip(QStringLiteral("关闭标签页"));
    theme::set_palette_style_sheet(
        box, QStringLiteral("QToolButton { border: none; border-radius: 4px; background: transparent; }"
                            " QToolButton:hover { background: {muted}; }"));
    return box;
}

}  // namespace

TerminalTabBar::TerminalTabBar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    tabs_ = new QTabBar;
    tabs_->setObjectName(QStringLiteral("terminal-tabs"));
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    tabs_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(tabs_, 0);

    new_tab_ = new QPushButton;
    new_tab_->setObjectName(QStringLiteral("terminal-new-tab"));
    new_tab_->setIcon(theme::icons::icon(QStringLiteral("plus")));
    new_tab_->setToolTip(QStringLiteral("新建标签"));
    new_tab_->setProperty("variant", "ghost");
    new_tab_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(new_tab_);
    row->addStretch(1);

    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        // A value of -1 means the bar has no tabs, and it is ignored.
        if (index >= 0) emit select_requested(index);
    });
    connect(new_tab_, &QPushButton::clicked, this, [this] { emit new_tab_requested(); });
}

void TerminalTabBar::show_tabs(const QStringList& titles, int active) {
    // Removing, adding and selecting tabs all emit currentChanged; the blocker keeps them from
    // reaching select_requested.
    const QSignalBlocker blocker(tabs_);
    // The count check also catches a tab count that has drifted from titles_, even when the titles
    // are the same.
    if (titles != titles_ || tabs_->count() != titles.size()) rebuild(titles);
    // An active index out of range, such as -1 with no tabs, selects nothing.
    if (active >= 0 && active < tabs_->count()) tabs_->setCurrentIndex(active);
}

void TerminalTabBar::rebuild(const QStringList& titles) {
    while (tabs_->count() > 0) {
        const int last = tabs_->count() - 1;
        // The bar deletes the close box later; it may be the one clicked.
        if (QWidget* box = tabs_->tabButton(last, QTabBar::RightSide)) box->setObjectName(QString());
        tabs_->removeTab(last);
    }
    titles_ = titles;
    for (int i = 0; i < titles.size(); ++i) {
        tabs_->addTab(titles[i]);
        QToolButton* box = close_box(i);
        // Capturing i by value is enough, because a change in titles replaces every box along with
        // its connection.
        connect(box, &QToolButton::clicked, this, [this, i] { emit close_requested(i); });
        tabs_->setTabButton(i, QTabBar::RightSide, box);
    }
}

}  // namespace tarvintel_ui::pages::terminal
