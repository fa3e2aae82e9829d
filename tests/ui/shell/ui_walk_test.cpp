// Walks every page and every dialog of the main window, each dialog opened
// through the button a user clicks, in both themes and after live switches,
// at the minimum size and at 1280×800. Every visible widget must read right
// (widget_checks.h); each page and dialog is saved as a PNG into the gallery
// folder of the build.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QFrame>
#include <QLabel>
#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QTabBar>
#include <QTableView>
#include <QListView>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/devices/device_list_model.h"
#include "pages/devices/device_row_delegate.h"
#include "adb_emulator_fixture.h"
#include "components/loading.h"
#include "dialogs/common/dialog_stack.h"
#include "fake_scrcpy_scenario.h"
#include "pages/apps/app_list_delegate.h"
#include "pages/apps/app_list_model.h"
#include "shell/app_shell.h"
#include "shell/main_window.h"
#include "shell/route.h"
#include "shell/startup.h"
#include "state/app_state.h"
#include "store/settings.h"
#include "test_env.h"
#include "theme/theme.h"
#include "widget_checks.h"

using namespace tarvintel_ui;
using tarvintel_core::ThemePreference;
using tarvintel_test::ui_walk::Fault;

namespace {

struct ThemeRun {
    const char* name;
    ThemePreference at_start;
    std::optional<ThemePreference> switched_to;  // through 设置 → 主题 once the window is up
};

const ThemeRun kThemeRuns[] = {
    {"light", ThemePreference::Light, std::nullopt},
    {"dark", ThemePreference::Dark, std::nullopt},
    {"light-to-dark", ThemePreference::Light, ThemePreference::Dark},
    {"dark-to-light", ThemePreference::Dark, ThemePreference::Light},
};

struct WindowSize {
    const char* name;
    std::optional<QSize> size;  // none: the window's minimum
};

const WindowSize kSizes[] = {{"minimum", std::nullopt}, {"1280x800", QSize(1280, 800)}};

const shell::Route kRoutes[] = {shell::Route::Devices, shell::Route::Terminal, shell::Route::Files,
                                shell::Route::Apps,    shell::Route::Processes, shell::Route::Perf,
                                shell::Route::Mirror,  shell::Route::Settings,  shell::Route::Log,
                                shell::Route::About};

// The tables whose rows the user selects to act on them.
const char* const kSelectableTables[] = {"files-list", "proc-list", "apps-list"};

// The list or table of each page that Tab must reach and the arrows move.
const struct {
    shell::Route route;
    const char* list;
} kKeyboardLists[] = {{shell::Route::Devices, "devices-list"},
                      {shell::Route::Files, "files-list"},
                      {shell::Route::Apps, "apps-list"},
                      {shell::Route::Processes, "proc-list"}};

QString view_name(const QWidget* page) {
    if (!page->objectName().isEmpty()) return page->objectName();
    return QString::fromLatin1(page->metaObject()->className()).section(QStringLiteral("::"), -1);
}

bool wait_until(const std::function<bool()>& done) { return QTest::qWaitFor(done, 15000); }

// True while a loading view is shown anywhere in `top`.
bool loading(QWidget* top) {
    for (auto* view : top->findChildren<components::Loading*>()) {
        if (view->isVisible()) return true;
    }
    return false;
}

// Where every visible widget of `top` stands and what its labels say.
QString layout_signature(QWidget* top) {
    QString signature;
    for (auto* widget : top->findChildren<QWidget*>()) {
        if (!widget->isVisible()) continue;
        const QRect r = widget->geometry();
        signature += QStringLiteral("%1,%2,%3,%4;").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        if (auto* label = qobject_cast<QLabel*>(widget)) signature += label->text();
    }
    return signature;
}

// Waits for loading to end and then for the layout to come to rest: a result
// that arrives late (a version read, a sample) moves widgets for a while on a
// busy machine.
void settle(QWidget* top) {
    wait_until([top] { return !loading(top); });
    QString before = layout_signature(top);
    for (int round = 0; round < 40; ++round) {
        QTest::qWait(150);
        const QString now = layout_signature(top);
        if (now == before) return;
        before = now;
    }
}

QString report(const std::vector<Fault>& faults) {
    QString text;
    for (const Fault& f : faults) text += QStringLiteral("\n  %1 [%2] %3").arg(f.widget, f.check, f.detail);
    return text;
}

class UiWalkTest : public ::testing::TestWithParam<std::tuple<ThemeRun, WindowSize>> {
protected:
    UiWalkTest() {
        tarvintel_test::write_file(device_.host_path("/sdcard/notes.txt"), "walk\n");
        scrcpy_.on_version({{"stdout", "scrcpy 3.1 test build\n"}});
    }

    ~UiWalkTest() override {
        if (window_) dialogs::close_top_dialog(window_.get());
        window_.reset();
        theme::apply_theme(ThemePreference::Light, tarvintel_core::Skin{}, std::nullopt);
    }

    const ThemeRun& run() const { return std::get<0>(GetParam()); }
    const WindowSize& size() const { return std::get<1>(GetParam()); }

    void open_window() {
        tarvintel_core::Settings settings;
        settings.theme = run().at_start;
        ASSERT_TRUE(settings.save(home_.data_dir()).ok());
        window_ = shell::open_main_window();
        ASSERT_TRUE(window_);
        // A size beyond the screen is cut to it, as the program opens its window.
        const QSize screen = window_->screen()->availableGeometry().size();
        window_->resize(size().size.value_or(window_->minimumSize()).boundedTo(screen).expandedTo(window_->minimumSize()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        ASSERT_TRUE(wait_until([&] { return device_row().isValid(); }));
        // Before a device is chosen the device actions are disabled.
        check_and_save(window_.get(), QStringLiteral("devices-page-no-device"));
        click_device_row(false);
        ASSERT_TRUE(wait_until([&] { return shell().state().active_serial == device_.serial(); }));
        if (run().switched_to) switch_theme(*run().switched_to);
    }

    void switch_theme(ThemePreference to) {
        shell().set_route(shell::Route::Settings);
        auto* option = window_->findChild<QAbstractButton*>(
            QStringLiteral("settings-theme:%1").arg(to == ThemePreference::Dark ? 2 : 1));
        ASSERT_NE(option, nullptr);
        QTest::mouseClick(option, Qt::LeftButton);
        ASSERT_EQ(theme::current_mode(), to == ThemePreference::Dark ? theme::Mode::Dark : theme::Mode::Light);
        // The "设置已保存" toast goes before the pages are looked at.
        ASSERT_TRUE(wait_until([this] { return !toast_shown(); }));
    }

    bool toast_shown() {
        const auto frames = window_->findChildren<QFrame*>();
        return std::any_of(frames.begin(), frames.end(), [](QFrame* f) {
            return f->isVisible() && f->property("surface").toString() == QLatin1String("toast");
        });
    }

    shell::AppShell& shell() { return window_->shell(); }

    // The screen's logical size leads the name when it is not the desktop's.
    QString shot_name(const QString& view) const {
        const QSize screen = QGuiApplication::primaryScreen()->size();
        const QString prefix = screen == QSize(1920, 1080)
                                   ? QString()
                                   : QStringLiteral("screen%1x%2-").arg(screen.width()).arg(screen.height());
        return QStringLiteral("%1%2-%3-%4.png").arg(prefix, QLatin1String(run().name), QLatin1String(size().name), view);
    }

    // Checks `top` as shown now and saves it into the gallery.
    void check_and_save(QWidget* top, const QString& view) {
        settle(top);
        std::vector<Fault> faults = tarvintel_test::ui_walk::check_widgets(top, top->grab().toImage());
        for (const char* id : kSelectableTables) {
            if (auto* table = top->findChild<QTableView*>(QLatin1String(id))) {
                const auto row_faults = tarvintel_test::ui_walk::check_selected_row(table);
                faults.insert(faults.end(), row_faults.begin(), row_faults.end());
            }
        }
        const QDir gallery(QStringLiteral(TARVINTEL_UI_GALLERY_DIR));
        gallery.mkpath(QStringLiteral("."));
        top->grab().save(gallery.filePath(shot_name(view)));
        EXPECT_TRUE(faults.empty()) << view.toStdString() << report(faults).toStdString();
    }

    // Clicks the opener, checks the dialog it opened and closes it again.
    void check_dialog(const QString& view, const std::function<void()>& open) {
        SCOPED_TRACE(view.toStdString());
        open();
        if (!wait_until([&] { return dialogs::top_dialog(window_.get()) != nullptr; })) {
            ADD_FAILURE() << view.toStdString() << ": the opener opened no dialog";
            return;
        }
        QDialog* dialog = dialogs::top_dialog(window_.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        check_and_save(dialog, view);
        while (dialogs::top_dialog(window_.get())) dialogs::close_top_dialog(window_.get());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

    void click(const QString& id) {
        auto* button = window_->findChild<QAbstractButton*>(id);
        ASSERT_NE(button, nullptr) << id.toStdString();
        ASSERT_TRUE(button->isEnabled()) << id.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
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

    void walk_dialogs() {
        const struct {
            const char* view;
            const char* opener;
        } device_page_openers[] = {
            {"connect-dialog", "devices-connect"},          {"discover-dialog", "devices-discover"},
            {"adb-service-dialog", "devices-adb-service"},  {"power-dialog", "preview-power"},
            {"virtual-remote-dialog", "preview-remote"},    {"screenshot-dialog", "preview-screenshot"},
        };
        for (const auto& opener : device_page_openers) {
            shell().set_route(shell::Route::Devices);
            check_dialog(QLatin1String(opener.view), [&] { click(QLatin1String(opener.opener)); });
        }
        shell().set_route(shell::Route::Devices);
        check_dialog(QStringLiteral("device-edit-dialog"),
                     [&] { click_device_row(true); });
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
    }

    void click_app_action(pages::apps::RowAction action) {
        shell().set_route(shell::Route::Apps);
        settle(window_.get());
        auto* table = window_->findChild<QTableView*>(QStringLiteral("apps-list"));
        ASSERT_NE(table, nullptr);
        ASSERT_TRUE(wait_until([table] { return table->isVisible() && table->model()->rowCount() > 0; }));
        const QRect cell = table->visualRect(table->model()->index(0, pages::apps::AppListModel::ActionColumn));
        const QPoint point =
            pages::apps::AppListDelegate::action_rect(cell, action).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, point);
    }

    tarvintel_test::AdbEmulatorFixture emulator_;
    tarvintel_test::EmulatedDevice& device_ = emulator_.start_device();
    tarvintel_test::PrivateHome home_;
    tarvintel_test::ScopedEnv adb_env_{"TARVINTEL_ADB", emulator_.adb_path()};
    tarvintel_test::FakeScrcpy scrcpy_;
    std::unique_ptr<shell::MainWindow> window_;
};

TEST_P(UiWalkTest, EveryPageAndDialogReadsRight) {
    open_window();
    ASSERT_FALSE(HasFatalFailure());
    walk_pages();
    walk_dialogs();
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

INSTANTIATE_TEST_SUITE_P(AllThemesAndSizes, UiWalkTest,
                         ::testing::Combine(::testing::ValuesIn(kThemeRuns), ::testing::ValuesIn(kSizes)),
                         [](const auto& info) {
                             std::string name = std::string(std::get<0>(info.param).name) + "_" +
                                                std::get<1>(info.param).name;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

INSTANTIATE_TEST_SUITE_P(Light, UiKeyboardWalkTest,
                         ::testing::Values(std::make_tuple(kThemeRuns[0], kSizes[1])),
                         [](const auto&) { return std::string("light_1280x800"); });

}  // namespace
