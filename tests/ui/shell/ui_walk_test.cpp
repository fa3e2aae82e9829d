// Walks every page and every dialog of the main window, each dialog opened
// through the button a user clicks, in both themes and after live switches,
// at the minimum size and at 1280×800. Every visible widget must read right
// (widget_checks.h); each page and dialog is saved as a PNG into the gallery
// folder of the build.
#include <QAbstractAxis>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QListView>
#include <QPushButton>
#include <QTabBar>

#include "components/elided_label.h"
#include "dialogs/connection/pairing_dialog.h"
#include "focus_checks.h"
#include "net/update_check.h"
#include "pages/about/update_dialog.h"
#include "pages/apps/app_list_delegate.h"
#include "pages/apps/app_list_model.h"
#include "pages/devices/device_list_model.h"
#include "pages/devices/device_row_delegate.h"
#include "shell/qt_translations.h"
#include "store/device_store.h"
#include "walk_fixture.h"

using namespace tarvintel_ui;
using namespace tarvintel_test::ui_walk;
using tarvintel_core::ThemePreference;

namespace {

// The list or table of each page that Tab must reach and the arrows move.
const struct {
    shell::Route route;
    const char* list;
} kKeyboardLists[] = {{shell::Route::Devices, "devices-list"},
                      {shell::Route::Files, "files-list"},
                      {shell::Route::Apps, "apps-list"},
                      {shell::Route::Processes, "proc-list"}};

// Where a widget stands in its window.
QRect place_in_window(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint()), widget->size());
}

class UiWalkTest : public WalkFixture {
protected:
    // The file pickers are Qt's own dialogs, in the program's language.
    static void SetUpTestSuite() { shell::install_qt_translations(*QCoreApplication::instance()); }

    UiWalkTest() { tarvintel_test::write_file(device_.host_path("/sdcard/notes.txt"), "walk\n"); }

    // A name of the user's own, in Chinese: the rows, cards and dialogs that
    // show it must hold its glyphs whole.
    void name_device() {
        tarvintel_core::Device record;
        record.serial = device_.serial();
        record.name = "客厅测试机";
        ASSERT_TRUE(tarvintel_core::save_devices(home_.data_dir(), {record}).ok());
    }

    void open_window() {
        open_sized_window();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(wait_until([&] { return device_row().isValid(); }));
        // Before a device is chosen the device actions are disabled.
        check_and_save(window_.get(), QStringLiteral("devices-page-none-selected"));
        click_device_row(false);
        ASSERT_TRUE(wait_until([&] { return shell().state().active_serial == device_.serial(); }));
        if (run().switched_to) {
            // A tooltip shown before the switch, and one after it (walk_pages).
            expect_tooltip_in_theme();
            switch_theme(*run().switched_to);
        }
    }

    void expect_tooltip_in_theme() {
        const std::vector<Fault> faults = check_tooltip(window_.get());
        for (const Fault& fault : faults) ADD_FAILURE() << fault.detail.toStdString();
    }

    QListView* device_list() { return window_->findChild<QListView*>(QStringLiteral("devices-list")); }

    // The devices list's row of the emulated device, or an invalid index.
    QModelIndex device_row() {
        QAbstractItemModel* model = device_list()->model();
        const QString id = QStringLiteral("device-row:") + QString::fromStdString(device_.serial());
        const QModelIndexList found =
            model->match(model->index(0, 0), pages::devices::DeviceListModel::IdRole, id, 1, Qt::MatchExactly);
        return found.isEmpty() ? QModelIndex() : found.first();
    }

    // Clicks the device's row as a user would: its main area, or its edit button.
    void click_device_row(bool on_detail) {
        const QRect rect = device_list()->visualRect(device_row());
        const QPoint point = on_detail ? pages::devices::DeviceRowDelegate::detail_rect(rect).center()
                                       : QPoint(rect.left() + 20, rect.center().y());
        QTest::mouseClick(device_list()->viewport(), Qt::LeftButton, {}, point);
    }

    // Shows the route and clicks the last row of its table that is a file,
    // not a folder, so that selection buttons are enabled.
    void select_last_row(shell::Route route, const QString& table_id) {
        shell().set_route(route);
        settle(window_.get());
        auto* table = window_->findChild<QTableView*>(table_id);
        ASSERT_NE(table, nullptr) << table_id.toStdString();
        ASSERT_TRUE(wait_until([table] { return table->isVisible() && table->model()->rowCount() > 0; }))
            << table_id.toStdString();
        const QModelIndex last = table->model()->index(table->model()->rowCount() - 1, 0);
        table->scrollTo(last);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(last).center());
    }

    void walk_pages() {
        for (shell::Route route : kRoutes) {
            shell().set_route(route);
            QWidget* page = shell().current_page();
            SCOPED_TRACE(view_name(page).toStdString());
            check_and_save(window_.get(), view_name(page));
            if (route == shell::Route::Perf) check_chart_colours(page);
        }
        expect_tooltip_in_theme();
        // The name prompt of the files page opens inside the page.
        shell().set_route(shell::Route::Files);
        settle(window_.get());
        click(QStringLiteral("files-new-folder"));
        check_and_save(window_.get(), QStringLiteral("files-name-prompt"));
        click(QStringLiteral("files-prompt-cancel"));
    }

    // The charts draw grid, axes and labels in the palette's colours.
    void check_chart_colours(QWidget* page) {
        const theme::Palette& p = theme::current_palette();
        const auto views = page->findChildren<QChartView*>();
        EXPECT_FALSE(views.isEmpty());
        for (QChartView* view : views) {
            SCOPED_TRACE(view->objectName().toStdString());
            for (QAbstractAxis* axis : view->chart()->axes()) {
                EXPECT_EQ(axis->gridLineColor(), theme::to_qcolor(p.border));
                EXPECT_EQ(axis->labelsColor(), theme::to_qcolor(p.muted_foreground));
            }
        }
    }

    // From the sidebar's first entry, Tab reaches the page's list, Down then
    // moves its current row, and Tab leaves it again.
    void check_keyboard(shell::Route route, const QString& list_id) {
        SCOPED_TRACE(list_id.toStdString());
        shell().set_route(route);
        settle(window_.get());
        if (route == shell::Route::Apps) {  // every package, not only the user's one
            auto* filter = window_->findChild<QTabBar*>(QStringLiteral("apps-filter"));
            ASSERT_NE(filter, nullptr);
            filter->setCurrentIndex(2);
        }
        auto* list = window_->findChild<QAbstractItemView*>(list_id);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(wait_until([list] { return list->isVisible() && list->model()->rowCount() > 1; }));
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        auto* start = window_->findChild<QWidget*>(QStringLiteral("设备"));
        ASSERT_NE(start, nullptr);
        start->setFocus(Qt::TabFocusReason);
        for (int step = 0; step < 80 && QApplication::focusWidget() != list; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        ASSERT_EQ(QApplication::focusWidget(), list) << "Tab never reaches the list";
        if (!list->currentIndex().isValid()) QTest::keyClick(list, Qt::Key_Home);
        const QModelIndex before = list->currentIndex();
        QTest::keyClick(list, Qt::Key_Down);
        if (list->currentIndex() == before) QTest::keyClick(list, Qt::Key_Up);  // it started on the last row
        EXPECT_TRUE(list->currentIndex().isValid());
        EXPECT_NE(list->currentIndex().row(), before.row());
        QTest::keyClick(list, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), list) << "Tab does not leave the list";
    }

    // Each page key, in key order: the focus lands on the page's first
    // control, and Tab walks the page's controls in reading order, each in
    // one whole ring.
    void walk_page_keys() {
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        for (size_t i = 0; i < shell::kNavigationRoutes.size(); ++i) {
            const shell::Route route = shell::kNavigationRoutes[i];
            QWidget* from = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window_.get();
            QTest::keyClick(from, static_cast<Qt::Key>(Qt::Key_1 + static_cast<int>(i)), Qt::ControlModifier);
            QWidget* page = shell().page(route);
            SCOPED_TRACE(view_name(page).toStdString());
            settle(window_.get());
            std::vector<Fault> faults = check_focus_entered(page);
            const std::vector<Fault> stops = check_tab_stops(page);
            faults.insert(faults.end(), stops.begin(), stops.end());
            for (const Fault& f : faults) {
                ADD_FAILURE() << QStringLiteral("%1 [%2] %3").arg(f.widget, f.check, f.detail).toStdString();
            }
        }
    }

    void walk_dialogs() {
        const struct {
            const char* view;
            const char* opener;
        } device_page_openers[] = {
            {"connect-dialog", "devices-connect"},         {"discover-dialog", "devices-discover"},
            {"adb-service-dialog", "devices-adb-service"}, {"power-dialog", "preview-power"},
            {"virtual-remote-dialog", "preview-remote"},   {"screenshot-dialog", "preview-screenshot"},
        };
        for (const auto& opener : device_page_openers) {
            shell().set_route(shell::Route::Devices);
            check_dialog(QLatin1String(opener.view), [&] { click(QLatin1String(opener.opener)); });
        }
        shell().set_route(shell::Route::Devices);
        check_dialog(QStringLiteral("device-edit-dialog"), [&] { click_device_row(true); });
        check_dialog(QStringLiteral("files-delete-confirmation"), [&] {
            select_last_row(shell::Route::Files, QStringLiteral("files-list"));
            click(QStringLiteral("files-delete"));
        });
        check_dialog(QStringLiteral("process-detail-dialog"), [&] {
            select_last_row(shell::Route::Processes, QStringLiteral("proc-list"));
            click(QStringLiteral("proc-detail"));
        });
        check_dialog(QStringLiteral("process-kill-confirmation"), [&] {
            select_last_row(shell::Route::Processes, QStringLiteral("proc-list"));
            click(QStringLiteral("proc-kill"));
        });
        check_dialog(QStringLiteral("app-detail-dialog"), [&] { click_app_action(pages::apps::RowAction::Detail); });
        check_dialog(QStringLiteral("app-uninstall-confirmation"),
                     [&] { click_app_action(pages::apps::RowAction::Uninstall); });
        shell().set_route(shell::Route::Log);
        check_dialog(QStringLiteral("log-clear-confirmation"), [&] { click(QStringLiteral("log-clear")); });
        shell().set_route(shell::Route::Mirror);
        check_dialog(QStringLiteral("mirror-settings-dialog"), [&] { click(QStringLiteral("mirror-open-settings")); });
        // The connect dialog offers pairing for the services it discovers,
        // and no test network announces one.
        check_dialog(QStringLiteral("pairing-dialog"), [&] {
            dialogs::PairingDialog::open(window_.get(), shell().state(), QStringLiteral("192.168.1.20"),
                                         dialogs::PairingDialog::kDefaultPairingPort);
        });
        // The about page shows it when its check finds a newer version; tests
        // reach no update server.
        check_dialog(QStringLiteral("update-dialog"), [&] {
            pages::about::show_update_dialog(window_.get(), {20250101, "修复若干问题，提升稳定性。", ""});
        });
        check_saved_screenshot();
        check_scrcpy_missing();
        check_pickers();
    }

    // The screenshot dialog after a capture: the picture, its size and the
    // "已保存：…" line.
    void check_saved_screenshot() {
        shell().set_route(shell::Route::Devices);
        check_dialog(QStringLiteral("screenshot-saved"), [&] {
            click(QStringLiteral("preview-screenshot"));
            ASSERT_TRUE(wait_until([&] { return dialogs::top_dialog(window_.get()) != nullptr; }));
            click(QStringLiteral("shot-capture"));
            auto* saved = window_->findChild<components::ElidedLabel*>(QStringLiteral("shot-saved"));
            ASSERT_NE(saved, nullptr);
            ASSERT_TRUE(wait_until([saved] {
                return saved->isVisible() && saved->full_text().startsWith(QStringLiteral("已保存："));
            })) << "no saved line after a capture";
        });
    }

    // Quick mirroring without the tool: the hint in an output dialog, and the
    // page's notice, which moves nothing on the page.
    void check_scrcpy_missing() {
        tarvintel_test::ScopedEnv no_tool("TARVINTEL_SCRCPY", std::nullopt);
        shell().set_route(shell::Route::Devices);
        settle(window_.get());
        QWidget* list = device_list();
        auto* mirror = window_->findChild<QWidget*>(QStringLiteral("preview-quick-mirror"));
        ASSERT_NE(mirror, nullptr);
        const QRect list_before = place_in_window(list);
        const QRect mirror_before = place_in_window(mirror);
        check_dialog(QStringLiteral("scrcpy-missing-output"), [&] { click(QStringLiteral("preview-quick-mirror")); });
        check_and_save(window_.get(), QStringLiteral("devices-page-scrcpy-missing"));
        auto* notice = window_->findChild<QWidget*>(QStringLiteral("devices-status-text"));
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(place_in_window(list), list_before) << "the notice moves the device list";
        EXPECT_EQ(place_in_window(mirror), mirror_before) << "the notice moves the preview";
    }

    // Each file picker as its button opens it.
    void check_pickers() {
        const struct {
            shell::Route route;
            const char* view;
            const char* opener;
        } pickers[] = {{shell::Route::Devices, "devices-apk-picker", "preview-install-apk"},
                       {shell::Route::Apps, "apps-apk-picker", "apps-install"},
                       {shell::Route::Settings, "settings-adb-picker", "settings-pick-adb"}};
        for (const auto& picker : pickers) {
            SCOPED_TRACE(picker.view);
            shell().set_route(picker.route);
            settle(window_.get());
            click(QLatin1String(picker.opener));
            QFileDialog* shown = nullptr;
            const bool opened = wait_until([&] {
                for (QFileDialog* dialog : window_->findChildren<QFileDialog*>()) {
                    if (dialog->isVisible()) shown = dialog;
                }
                return shown != nullptr;
            });
            if (!opened) {
                ADD_FAILURE() << picker.opener << " opened no picker";
                continue;
            }
            ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
            check_and_save(shown, QLatin1String(picker.view));
            expect_inside_screen(shown, QLatin1String(picker.view));
            shown->reject();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The apps page's status bar once an operation has ended: its status
    // line beside "查看输出" must read as the walk reads every text. (The
    // bar alone: the operation selected its row, which the row check needs unselected.)
    void check_apps_status() {
        click_app_action(pages::apps::RowAction::Clear);
        ASSERT_TRUE(wait_until([&] { return dialogs::top_dialog(window_.get()) != nullptr; }));
        auto* ok = dialogs::top_dialog(window_.get())->findChild<QPushButton*>(QStringLiteral("dialog-ok"));
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        auto* status = window_->findChild<components::ElidedLabel*>(QStringLiteral("apps-status"));
        ASSERT_NE(status, nullptr);
        ASSERT_TRUE(wait_until([status] { return status->isVisible() && status->full_text().endsWith("完成"); }))
            << status->full_text().toStdString();
        check_and_save(window_->findChild<QWidget*>(QStringLiteral("apps-status-bar")),
                       QStringLiteral("apps-status-bar"));
    }

    void click_app_action(pages::apps::RowAction action) {
        shell().set_route(shell::Route::Apps);
        settle(window_.get());
        auto* table = window_->findChild<QTableView*>(QStringLiteral("apps-list"));
        ASSERT_NE(table, nullptr);
        ASSERT_TRUE(wait_until([table] { return table->isVisible() && table->model()->rowCount() > 0; }));
        const QRect cell = table->visualRect(table->model()->index(0, pages::apps::AppListModel::ActionColumn));
        const QPoint point = pages::apps::AppListDelegate::action_rect(cell, action).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, point);
    }

    tarvintel_test::EmulatedDevice& device_ = emulator_.start_device();
};

TEST_P(UiWalkTest, EveryPageAndDialogReadsRight) {
    name_device();
    open_window();
    ASSERT_FALSE(HasFatalFailure());
    walk_pages();
    walk_dialogs();
    check_apps_status();
}

// The keyboard walk needs no second theme or size; a second device gives
// the device list a row to move to.
class UiKeyboardWalkTest : public UiWalkTest {
protected:
    tarvintel_test::EmulatedDevice& second_device_ = emulator_.start_device();
};

TEST_P(UiKeyboardWalkTest, TabReachesEveryListAndTheArrowsMoveIt) {
    open_window();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& page : kKeyboardLists) check_keyboard(page.route, QLatin1String(page.list));
}

TEST_P(UiKeyboardWalkTest, PageKeysAndTabStopAtControlsInOneWholeRing) {
    open_window();
    ASSERT_FALSE(HasFatalFailure());
    walk_page_keys();
}

INSTANTIATE_TEST_SUITE_P(AllThemesAndSizes, UiWalkTest,
                         ::testing::Combine(::testing::ValuesIn(kThemeRuns), ::testing::ValuesIn(kSizes)),
                         [](const auto& info) { return walk_param_name(info.param); });

INSTANTIATE_TEST_SUITE_P(Light, UiKeyboardWalkTest, ::testing::Values(std::make_tuple(kThemeRuns[0], kSizes[1])),
                         [](const auto& info) { return walk_param_name(info.param); });

}  // namespace
