#pragma once

// What the page walks share: the main window against a private adb server,
// opened in a theme and at a size, and the step that checks a view as shown
// (widget_checks.h) and saves it as a PNG into the gallery folder of the build.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "adb_emulator_fixture.h"
#include "components/loading.h"
#include "dialogs/common/dialog_stack.h"
#include "fake_scrcpy_scenario.h"
#include "shell/app_shell.h"
#include "shell/main_window.h"
#include "shell/route.h"
#include "shell/startup.h"
#include "state/app_state.h"
#include "store/settings.h"
#include "test_env.h"
#include "theme/theme.h"
#include "widget_checks.h"

namespace tarvintel_test::ui_walk {

struct ThemeRun {
    const char* name;
    tarvintel_core::ThemePreference at_start;
    std::optional<tarvintel_core::ThemePreference> switched_to;  // through 设置 → 主题 once the window is up
};

inline const ThemeRun kThemeRuns[] = {
    {"light", tarvintel_core::ThemePreference::Light, std::nullopt},
    {"dark", tarvintel_core::ThemePreference::Dark, std::nullopt},
    {"light-to-dark", tarvintel_core::ThemePreference::Light, tarvintel_core::ThemePreference::Dark},
    {"dark-to-light", tarvintel_core::ThemePreference::Dark, tarvintel_core::ThemePreference::Light},
};

struct WindowSize {
    const char* name;
    std::optional<QSize> size;  // none: the window's minimum
};

inline const WindowSize kSizes[] = {{"minimum", std::nullopt}, {"1280x800", QSize(1280, 800)}};

inline const tarvintel_ui::shell::Route kRoutes[] = {
    tarvintel_ui::shell::Route::Devices, tarvintel_ui::shell::Route::Terminal,  tarvintel_ui::shell::Route::Files,
    tarvintel_ui::shell::Route::Apps,    tarvintel_ui::shell::Route::Processes, tarvintel_ui::shell::Route::Perf,
    tarvintel_ui::shell::Route::Mirror,  tarvintel_ui::shell::Route::Settings,  tarvintel_ui::shell::Route::Log,
    tarvintel_ui::shell::Route::About};

// The tables whose rows the user selects to act on them.
inline const char* const kSelectableTables[] = {"files-list", "proc-list", "apps-list"};

// "light_1280x800": a test name from a theme run and a size.
std::string walk_param_name(const std::tuple<ThemeRun, WindowSize>& param);

QString view_name(const QWidget* page);
bool wait_until(const std::function<bool()>& done);
// Waits for loading views to go and then for the layout to come to rest.
void settle(QWidget* top);

class WalkFixture : public ::testing::TestWithParam<std::tuple<ThemeRun, WindowSize>> {
protected:
    WalkFixture();
    ~WalkFixture() override;

    const ThemeRun& run() const { return std::get<0>(GetParam()); }
    const WindowSize& size() const { return std::get<1>(GetParam()); }

    // Opens the window in the run's starting theme at the run's size.
    void open_sized_window();
    void switch_theme(tarvintel_core::ThemePreference to);
    bool toast_shown();
    tarvintel_ui::shell::AppShell& shell() { return window_->shell(); }
    QString shot_name(const QString& view) const;

    // Checks `top` as shown now and saves it into the gallery.
    void check_and_save(QWidget* top, const QString& view);
    // A dialog, frame and all, lies inside the free area of its screen.
    static void expect_inside_screen(QWidget* dialog, const QString& view);
    // Runs the opener, checks the dialog it opened and closes it again.
    void check_dialog(const QString& view, const std::function<void()>& open);
    void click(const QString& id);

    AdbEmulatorFixture emulator_;
    PrivateHome home_;
    ScopedEnv adb_env_{"TARVINTEL_ADB", emulator_.adb_path()};
    FakeScrcpy scrcpy_;
    std::unique_ptr<tarvintel_ui::shell::MainWindow> window_;
};

}  // namespace tarvintel_test::ui_walk
