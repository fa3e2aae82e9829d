#pragma once

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "agent/image.h"
#include "components/elided_label.h"
#include "components/error_bar.h"
#include "components/toast_host.h"
#include "dialog_test_support.h"
#include "dialogs/common/dialog_stack.h"
#include "fake_adb_scenario.h"
#include "pages/apps/app_list_delegate.h"
#include "pages/apps/app_list_model.h"
#include "pages/apps/apps_page.h"
#include "state/app_state.h"
#include "store/app_log.h"
#include "test_env.h"
#include "widget_lookup.h"

// A main window with its toast host holding an apps page whose device is
// SER1 and whose adb is the fake; the page is created on first use, after
// the test has written its rules.
class AppsPageFixture : public ::testing::Test {
protected:
    using AppsPage = tarvintel_ui::pages::apps::AppsPage;
    using AppListModel = tarvintel_ui::pages::apps::AppListModel;
    using RowAction = tarvintel_ui::pages::apps::RowAction;
    using Calls = std::vector<std::vector<std::string>>;

    static constexpr const char* kUserList = "-3";
    static constexpr const char* kSystemList = "-s";

    AppsPageFixture() {
        state_.adb_path = fake_.path();
        state_.active_serial = "SER1";
        new QVBoxLayout(&window_);
    }

    AppsPage& page() {
        if (!page_) {
            page_ = std::make_unique<AppsPage>(state_, &window_);
            window_.layout()->addWidget(page_.get());
            page_->show();
        }
        return *page_;
    }

    static std::vector<std::string> list_call(const char* kind) {
        return {"-s", "SER1", "shell", std::string("pm list packages -f ") + kind};
    }
    void on_list(const char* kind, const nlohmann::json& answer) { fake_.on(list_call(kind), answer); }

    template <class W = QWidget>
    W* find(const char* id) {
        return tarvintel_test::require<W>(&page(), id);
    }
    QPushButton* button(const char* id) { return find<QPushButton>(id); }
    // The whole text, also of a label that shows it cut.
    QString text(const char* id) {
        QLabel* label = find<QLabel>(id);
        if (auto* elided = qobject_cast<tarvintel_ui::components::ElidedLabel*>(label)) return elided->full_text();
        return label->text();
    }
    QTableView* table() { return find<QTableView>("apps-list"); }

    bool idle() {
        return !button("apps-refresh")->property("loading").toBool() &&
               !button("apps-install")->property("loading").toBool() &&
               !button("apps-agent-enable")->property("loading").toBool();
    }
    void wait_idle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return idle(); }, 10000));
    }
    void wait_calls(size_t count) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return fake_.calls().size() >= count; }, 10000));
        wait_idle();
    }

    std::vector<std::string> shown_packages() {
        std::vector<std::string> out;
        QAbstractItemModel* model = table()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            out.push_back(model->index(row, 0).data(AppListModel::PackageRole).toString().toStdString());
        }
        return out;
    }
    QString cell(int row, int column, int role = Qt::DisplayRole) {
        return table()->model()->index(row, column).data(role).toString();
    }

    // The error bar's text, or empty when it is hidden.
    QString error_text() {
        auto* bar = find<tarvintel_ui::components::ErrorBar>("apps-error");
        return bar->isVisibleTo(&page()) ? bar->message() : QString();
    }
    // The status line, or empty when it is hidden.
    QString status_text() {
        auto* label = find<QLabel>("apps-status");
        return label->isVisibleTo(&page()) ? label->text() : QString();
    }
    // Whether the status line has the room for its whole text: a label
    // squeezed to nothing still holds its text but shows none of it.
    bool status_fits() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto* label = find<tarvintel_ui::components::ElidedLabel>("apps-status");
        return label->isVisibleTo(&page()) && label->width() >= label->sizeHint().width() &&
               label->text() == label->full_text();
    }
    // The colour role of the status line: "danger" for a failure.
    QString status_role() {
        auto* label = find<QLabel>("apps-status");
        return label ? label->property("textRole").toString() : QStringLiteral("(no apps-status)");
    }
    // The title of the placeholder shown in the content area, or empty for the table.
    QString placeholder_title() {
        for (QWidget* shown : page().findChildren<QWidget*>()) {
            const QString id = shown->objectName();
            if (id != QStringLiteral("apps-no-device") && id != QStringLiteral("apps-no-match") &&
                id != QStringLiteral("apps-empty")) {
                continue;
            }
            if (shown->isVisibleTo(&page()))
                return tarvintel_test::require<QLabel>(shown, QStringLiteral("empty-state-title"))->text();
        }
        return find<QWidget>("apps-loading")->isVisibleTo(&page()) ? QStringLiteral("正在读取已安装应用") : QString();
    }

    void click_action(int row, RowAction action) {
        QTableView* view = table();
        const QRect cell_rect = view->visualRect(view->model()->index(row, AppListModel::ActionColumn));
        const QPoint point = tarvintel_ui::pages::apps::AppListDelegate::action_rect(cell_rect, action).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    }

    static std::string log_text() {
        const std::filesystem::path path = tarvintel_core::today_log_path();
        return std::filesystem::exists(path) ? tarvintel_test::read_file(path) : std::string();
    }

    tarvintel_test::PrivateHome home_;
    tarvintel_test::FakeAdb fake_;
    tarvintel_test::ScopedEnv adb_env_{"TARVINTEL_ADB", fake_.path()};
    tarvintel_ui::AppState state_;
    DialogHostWindow window_;
    tarvintel_ui::components::ToastHost toasts_{&window_};
    std::unique_ptr<AppsPage> page_;
};

// The agent status without a session: a build without the agent says so.
inline QString idle_agent_text() {
    return tarvintel_core::agent::embedded_image() ? QStringLiteral("助手：未部署") : QStringLiteral("助手：未内置");
}
