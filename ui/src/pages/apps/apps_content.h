#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "pages/apps/app_list_delegate.h"
#include "pages/apps/app_row.h"

class QStackedWidget;
class QTableView;

namespace tarvintel_ui::pages::apps {

class AppListModel;

// What the content area shows, chosen in this order. After a failed load
// the error bar above says it all and the area stays blank (Failed).
enum class ContentView { NoDevice, Loading, Failed, NoMatch, Empty, Table };

// The content area of the apps page: the app table or one of its
// placeholders.
class AppsContent : public QWidget {
    Q_OBJECT
public:
    explicit AppsContent(QWidget* parent = nullptr);

    // Shows `view`; for Empty the title of `filter`; for Table the rows.
    void show_view(ContentView view, AppFilter filter);
    void show_rows(std::vector<const AppRow*> rows, const std::optional<std::string>& selected);
    void set_selected(const std::optional<std::string>& selected);

    QTableView* table() const { return table_; }

signals:
    void row_clicked(int index);
    void action_clicked(int index, RowAction action);

private:
    void build_ui();
    QWidget* build_table();

    QStackedWidget* stack_ = nullptr;
    QWidget* no_device_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* failed_ = nullptr;
    QWidget* no_match_ = nullptr;
    std::vector<QWidget*> empty_;  // by AppFilter
    QWidget* table_box_ = nullptr;
    QTableView* table_ = nullptr;
    AppListModel* model_ = nullptr;
    AppListDelegate* delegate_ = nullptr;
};

}  // namespace tarvintel_ui::pages::apps
