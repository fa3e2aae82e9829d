/*
 * Builds the apps page's content area as a stack of pages: placeholders for no device, loading,
 * failure and no match, one empty page per filter tab, and the app table. The page chooses what is
 * visible through show_view and hands over the rows to draw through show_rows and set_selected.
 * Clicks, keyboard moves and hovers in the table become row_clicked, and the delegate's buttons
 * become action_clicked. Both carry an index into the list as shown, not into the page's full
 * rows.
 */
#include "pages/apps/apps_content.h"

#include <QHeaderView>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "components/empty_state.h"
#include "components/list_table.h"
#include "components/loading.h"
#include "pages/apps/app_list_model.h"

namespace tarvintel_ui::pages::apps {
namespace {

// Fixed pixel widths of the version, type and action columns; the name column stretches to take
// whatever width is left.
constexpr int kVersionWidth = 120;
constexpr int kTypeWidth = 56;
constexpr int kActionWidth = 210;

}  // namespace

AppsContent::AppsContent(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("apps-content"));
    build_ui();
}

void AppsContent::build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    stack_->setMinimumHeight(0);
    layout->addWidget(stack_);

    using components::EmptyState;
    no_device_ =
        new EmptyState(QString(), QStringLiteral("请先连接设备"), QStringLiteral("在「设备」页连接设备后即可管理应用"));
    no_device_->setObjectName(QStringLiteral("apps-no-device"));
    loading_ = new components::Loading(QStringLiteral("正在读取已安装应用"));
    loading_->setObjectName(QStringLiteral("apps-loading"));
    // Failed is a bare widget on purpose: the page's error bar above already carries the message,
    // so the area stays blank.
    failed_ = new QWidget;
    failed_->setObjectName(QStringLiteral("apps-failed"));
    no_match_ = new EmptyState(QString(), QStringLiteral("无匹配应用"), QStringLiteral("换个关键词试试"));
    no_match_->setObjectName(QStringLiteral("apps-no-match"));
    // The order pages are added in does not matter to show_view, which switches by widget pointer.
    for (QWidget* page : {no_device_, loading_, failed_, no_match_}) stack_->addWidget(page);
    // The loop follows the enum's order, so empty_[0], [1] and [2] are the User, System and All
    // pages that show_view indexes by the filter's value.
    for (AppFilter filter : {AppFilter::User, AppFilter::System, AppFilter::All}) {
        auto* empty = new EmptyState(QString(), filter_empty_title(filter), QStringLiteral("点击「刷新」重新读取"));
        empty->setObjectName(QStringLiteral("apps-empty"));
        empty_.push_back(empty);
        stack_->addWidget(empty);
    }
    table_box_ = build_table();
    stack_->addWidget(table_box_);
}

QWidget* AppsContent::build_table() {
    auto* table = new components::ListTable;
    table_ = table;
    table_->setObjectName(QStringLiteral("apps-list"));
    // The model and the delegate are parented to the table and are destroyed with it.
    model_ = new AppListModel(table_);
    delegate_ = new AppListDelegate(table_);
    table_->setModel(model_);
    table_->setItemDelegate(delegate_);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setShowGrid(false);
    table_->setFrameShape(QFrame::NoFrame);
    table_->setMouseTracking(true);
    table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setMinimumHeight(0);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row has the delegate's kRowHeight; Fixed keeps rows from being resized away from the
    // height the delegate draws for.
    table_->verticalHeader()->setDefaultSectionSize(AppListDelegate::kRowHeight);

    QHeaderView* header = table_->horizontalHeader();
    header->setFixedHeight(30);
    header->setHighlightSections(false);
    // Headers are not clickable because the order comes from sort_rows, not from a header sort.
    header->setSectionsClickable(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(0);
    header->setSectionResizeMode(AppListModel::NameColumn, QHeaderView::Stretch);
    const std::pair<int, int> fixed[] = {{AppListModel::VersionColumn, kVersionWidth},
                                         {AppListModel::TypeColumn, kTypeWidth},
                                         {AppListModel::ActionColumn, kActionWidth}};
    for (const auto& [column, width] : fixed) {
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        header->resizeSection(column, width);
    }

    // index.row() is the position in the filtered list the model shows; the page maps it back
    // through the same query filter.
    const auto report_row = [this](const QModelIndex& index) { emit row_clicked(index.row()); };
    connect(table_, &QTableView::clicked, this, report_row);
    connect(table, &components::ListTable::row_moved, this, report_row);
    connect(table, &components::ListTable::row_entered, this, report_row);
    // entered only fires because mouse tracking is on; repainting the viewport makes the
    // previously hovered row lose its highlight.
    connect(table_, &QTableView::entered, this, [this](const QModelIndex& index) {
        delegate_->set_hovered_row(index.row());
        table_->viewport()->update();
    });
    connect(delegate_, &AppListDelegate::action_clicked, this, &AppsContent::action_clicked);
    return table_;
}

void AppsContent::show_view(ContentView view, AppFilter filter) {
    switch (view) {
    case ContentView::NoDevice: stack_->setCurrentWidget(no_device_); break;
    case ContentView::Loading: stack_->setCurrentWidget(loading_); break;
    case ContentView::Failed: stack_->setCurrentWidget(failed_); break;
    case ContentView::NoMatch: stack_->setCurrentWidget(no_match_); break;
    // The cast is a valid index because build_ui pushed exactly one empty page per filter, in enum
    // order.
    case ContentView::Empty: stack_->setCurrentWidget(empty_[static_cast<size_t>(filter)]); break;
    case ContentView::Table: stack_->setCurrentWidget(table_box_); break;
    }
}

void AppsContent::show_rows(std::vector<const AppRow*> rows, const std::optional<std::string>& selected) {
    // The old hovered index could name another app or lie past the end of the new list, so hover
    // is cleared before the model takes the rows.
    delegate_->set_hovered_row(-1);
    model_->show(std::move(rows), selected);
}

void AppsContent::set_selected(const std::optional<std::string>& selected) { model_->set_selected(selected); }

}  // namespace tarvintel_ui::pages::apps
