#pragma once

#include <QAbstractItemModel>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <filesystem>
#include <functional>
#include <string>

#include "dialog_test_support.h"
#include "store/app_log.h"
#include "test_env.h"

// Helpers of the device page tests: a shown window holding the page, waits
// for jobs, clicks on list rows and the day's log.

// A shown window whose layout holds one page.
class PageHostWindow : public DialogHostWindow {
public:
    PageHostWindow() { layout_ = new QVBoxLayout(this); }
    void hold(QWidget* page) { layout_->addWidget(page); }

private:
    QVBoxLayout* layout_;
};

// Processes events until `done` holds (at most 15 s); false on time-out.
inline bool wait_until(const std::function<bool()>& done) { return QTest::qWaitFor(done, 15000); }

inline std::string log_text() {
    const std::filesystem::path path = tarvintel_core::today_log_path();
    return std::filesystem::exists(path) ? tarvintel_test::read_file(path) : std::string();
}

// Clicks the list row `row` where it is drawn.
inline void click_row(QTableView* list, int row) {
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

// The title of the empty state or the label of the loading view that the
// content stack shows now.
inline QString shown_placeholder(QStackedWidget* content) {
    QWidget* current = content->currentWidget();
    if (auto* title = current->findChild<QLabel*>(QStringLiteral("empty-state-title"))) return title->text();
    if (auto* label = current->findChild<QLabel*>()) return label->text();
    return current->objectName();
}
