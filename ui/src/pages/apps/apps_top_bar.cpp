/*
 * Builds the apps page's top bar and turns user input into signals, while the page drives its look
 * through show_state. build_ui lays out one row: the title, an elided count, the filter tabs, the
 * elided agent text, then an actions widget. That widget's flow holds the search box and four busy
 * buttons, and it wraps to a second line when narrow. connect_signals forwards tab, search and
 * button events as the bar's own signals. show_state rewrites every displayed part from one
 * TopBarState, so the page passes the whole state each time.
 */
#include "pages/apps/apps_top_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabBar>

#include "components/busy_button.h"
#include "components/elided_label.h"
#include "components/flow_row.h"
#include "components/text_label.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::apps {
AppsTopBar::AppsTopBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("apps-top-bar"));
    build_ui();
    connect_signals();
}

void AppsTopBar::build_ui() {
    setMinimumHeight(48);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);

    row->addWidget(components::text_label(QStringLiteral("应用"), 15, theme::TextRole::Normal, this,
                                          {.id = QStringLiteral("apps-title")}));
    // The two status texts give way first when the bar is narrow, cut with "…".
    count_ = components::elided_text_label(QString(), 12, theme::TextRole::Muted, this, QStringLiteral("apps-count"));
    count_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(count_);

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("apps-filter"));
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    // Every filter stays whole; at the window's minimum width the counts give way.
    tabs_->setUsesScrollButtons(false);
    tabs_->setElideMode(Qt::ElideNone);
    // show_state picks the tab with static_cast<int>(filter), so this User, System, All order must
    // match the enum's order or the wrong tab would be shown.
    for (AppFilter filter : {AppFilter::User, AppFilter::System, AppFilter::All})
        tabs_->addTab(filter_tab_label(filter));
    tabs_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(tabs_);

    agent_ = components::elided_text_label(QString(), 12, theme::TextRole::Normal, this,
                                           QStringLiteral("apps-agent-status"));
    agent_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(agent_);

    // The search and the buttons move to a second line rather than be cut when narrow.
    auto* actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("apps-actions"));
    auto* flow = new components::FlowRow(actions, 10);
    search_ = new QLineEdit(actions);
    search_->setObjectName(QStringLiteral("apps-search"));
    search_->setPlaceholderText(QStringLiteral("搜索包名或应用名"));
    search_->setMinimumWidth(120);
    search_->setMaximumWidth(200);
    theme::set_text_size(search_, 12);
    flow->addWidget(search_);

    enable_ = new components::BusyButton(QStringLiteral("apps-agent-enable"), QStringLiteral("启用助手"),
                                         QStringLiteral("sparkles"), actions);
    disable_ = new components::BusyButton(QStringLiteral("apps-agent-disable"), QStringLiteral("停用助手"), QString(),
                                          actions);
    disable_->setProperty("variant", QStringLiteral("ghost"));
    refresh_ = new components::BusyButton(QStringLiteral("apps-refresh"), QStringLiteral("刷新"),
                                          QStringLiteral("refresh-cw"), actions);
    install_ = new components::BusyButton(QStringLiteral("apps-install"), QStringLiteral("安装应用"),
                                          QStringLiteral("plus"), actions);
    for (components::BusyButton* button : {enable_, disable_, refresh_, install_}) {
        theme::set_text_size(button, 12);
        flow->addWidget(button);
    }
    // Stretch factor 1 hands the actions widget the row's spare width, so the flow keeps its items
    // on one line for as long as there is room.
    row->addWidget(actions, 1);
}

void AppsTopBar::connect_signals() {
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        // QTabBar reports -1 when no tab is current; only a real tab index is forwarded as
        // filter_selected.
        if (index >= 0) emit filter_selected(index);
    });
    // textEdited fires only for user edits, not for setText, so a search text set from code does
    // not echo back to the page.
    connect(search_, &QLineEdit::textEdited, this, &AppsTopBar::query_edited);
    connect(enable_, &QPushButton::clicked, this, &AppsTopBar::enable_agent_clicked);
    connect(disable_, &QPushButton::clicked, this, &AppsTopBar::disable_agent_clicked);
    connect(refresh_, &QPushButton::clicked, this, &AppsTopBar::refresh_clicked);
    connect(install_, &QPushButton::clicked, this, &AppsTopBar::install_clicked);
}

void AppsTopBar::show_state(const TopBarState& state) {
    count_->set_full_text(state.count_text);
    // An empty count hides the label rather than leaving an empty slot that still takes the row's
    // spacing.
    count_->setVisible(!state.count_text.isEmpty());
    agent_->set_full_text(state.agent_text);
    theme::set_text_role(agent_, state.agent_running ? theme::TextRole::Accent : theme::TextRole::Muted);
    {
        // Blocking the tab bar's signals keeps this index change from emitting currentChanged and
        // filter_selected. Without the block, the page's own state would come back to it as if the
        // user had chosen it.
        const QSignalBlocker quiet(tabs_);
        tabs_->setCurrentIndex(static_cast<int>(state.filter));
    }
    enable_->set_busy(state.enable_loading, state.enable_disabled);
    enable_->setToolTip(state.enable_tooltip);
    // The disable button never shows a loading state, and refresh is never disabled; it is only
    // ever busy.
    disable_->set_busy(false, state.disable_disabled);
    refresh_->set_busy(state.refresh_loading, false);
    install_->set_busy(state.install_loading, state.install_disabled);
}

}  // namespace tarvintel_ui::pages::apps
