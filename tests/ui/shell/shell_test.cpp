/*
 * Tests the main window and its shell. The areas covered are window sizing, the title bar, toasts,
 * routes with their shortcuts and sidebar entries, the device card, the adb banner, fonts, the
 * styling of the first frame, deferred page building and the reporting of damaged data files.
 * ShellTest gives each test a private home folder and a fake adb that lists no devices, reached
 * through the TARVINTEL_ADB variable, so that opening a window never talks to a real adb server.
 * Each test opens its own window and drives it through the shell's routes, its AppState and Qt
 * test events.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

#include <filesystem>
#include <map>

#include "components/error_bar.h"
#include "components/first_control.h"
#include "components/toast_host.h"
#include "fake_adb_scenario.h"
#include "pages/deferred_page.h"
#include "pages/terminal/terminal_page.h"
#include "shell/app_shell.h"
#include "shell/main_window.h"
#include "shell/qt_translations.h"
#include "shell/sidebar.h"
#include "shell/startup.h"
#include "shell/window_bounds.h"
#include "state/app_state.h"
#include "store/app_log.h"
#include "store/device_store.h"
#include "store/settings.h"
#include "test_env.h"
#include "theme/program_style.h"
#include "theme/theme.h"
#include "widget_lookup.h"

using namespace tarvintel_ui;
using namespace tarvintel_ui::shell;
using tarvintel_test::FakeAdb;
using tarvintel_test::PrivateHome;
using tarvintel_test::ScopedEnv;

namespace {

// A private data folder and a fake adb that lists no devices, so the
// start-up refresh never reaches a real adb server.
class ShellTest : public ::testing::Test {
protected:
    // Registers the answer to the start-up device listing before any window opens.
    ShellTest() { adb_.on({"devices", "-l"}, tarvintel_test::out("List of devices attached\n")); }

    std::unique_ptr<MainWindow> open() {
        auto window = open_main_window();
        // Returns the window even when it is null, after recording the failure.
        EXPECT_TRUE(window);
        return window;
    }

    // Tests call this before open() so that the window starts with these settings.
    void save_settings(const tarvintel_core::Settings& settings) { ASSERT_TRUE(settings.save(home_.data_dir()).ok()); }

    PrivateHome home_;
    FakeAdb adb_;
    // Declared after adb_, whose path it needs, so it is built after the fake exists and is
    // destroyed before the fake.
    ScopedEnv adb_env_{"TARVINTEL_ADB", adb_.path()};
};

tarvintel_core::Device device(const std::string& serial, std::optional<std::string> name = std::nullopt) {
    tarvintel_core::Device d;
    d.serial = serial;
    d.name = std::move(name);
    return d;
}

tarvintel_core::AdbDeviceEntry entry(const std::string& serial, const std::string& state) {
    tarvintel_core::AdbDeviceEntry e;
    e.serial = serial;
    e.state = tarvintel_core::DeviceState::from_word(state);
    // A serial that contains a colon is taken as a TCP address, which the device card cases below
    // rely on.
    e.is_tcp = serial.find(':') != std::string::npos;
    return e;
}

}  // namespace

// The 1280 × 800 window is centred. On 1920 × 1080 it sits at x (1920 − 1280)/2 = 320 and y (1080
// − 800)/2 = 140. A smaller display gets the display's own rectangle. A display to the right keeps
// its x offset, giving 1920 + 320 = 2240. With no display, the window sits at the origin.
TEST(WindowBounds, CentresAndClampsToTheDisplay) {
    struct Case {
        std::optional<QRect> display;
        QRect want;
    } cases[] = {
        {QRect(0, 0, 1920, 1080), QRect(320, 140, 1280, 800)},
        {QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)},
        {QRect(1920, 0, 1920, 1080), QRect(2240, 140, 1280, 800)},
        {std::nullopt, QRect(0, 0, 1280, 800)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want.x());
        EXPECT_EQ(centred_window_bounds(c.display), c.want);
    }
}

// The minimum is 1100 × 720, reduced to the available size in each dimension separately: 1024 ×
// 768 gives 1024 × 720, and 1280 × 690 gives 1100 × 690.
TEST(WindowBounds, MinimumNeverExceedsTheAvailableSize) {
    struct Case {
        std::optional<QSize> available;
        QSize want;
    } cases[] = {
        {QSize(1920, 1040), QSize(1100, 720)},
        // 1920 × 1080 at a scale factor of 2
        {QSize(960, 540), QSize(960, 540)},
        {QSize(1024, 768), QSize(1024, 720)},
        {QSize(1280, 690), QSize(1100, 690)},
        {std::nullopt, QSize(1100, 720)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want.width());
        EXPECT_EQ(minimum_window_size(c.available), c.want);
    }
}

TEST_F(ShellTest, DefaultTitleAndMinimumSize) {
    auto window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("OstrelinADB助手 V1.0.0"));
    // The expectation uses the same bound as minimum_window_size, taken from the primary screen.
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_EQ(window->minimumSize(), QSize(1100, 720).boundedTo(available));
    // The custom title bar's label mirrors the window title.
    EXPECT_EQ(tarvintel_test::require<QLabel>(window, QStringLiteral("titlebar-title"))->text(), window->windowTitle());
}

TEST_F(ShellTest, ToastsLeaveTheWindowButtonsAndTheToolbarUncovered) {
    auto window = open();
    window->resize(1280, 800);
    // Three long error toasts, each wrapping over several lines, stack up so that the toast host
    // covers a tall area to check.
    for (int i = 0; i < 3; ++i) {
        components::toast(window.get(), components::ToastKind::Error,
                          QStringLiteral("连接失败：一条相当长的错误说明，足以折成两行甚至三行文字显示"));
    }
    QApplication::processEvents();
    auto* host = window->findChild<components::ToastHost*>(QStringLiteral("toast-host"));
    ASSERT_NE(host, nullptr);
    // The host's area in window coordinates stands for all the shown toasts.
    const QRect toasts(host->mapTo(window.get(), QPoint(0, 0)), host->size());
    ASSERT_GT(toasts.height(), 0);
    for (const char* id : {"window-minimize", "window-maximize", "window-close", "devices-refresh", "devices-connect",
                           "devices-discover", "devices-adb-service"}) {
        SCOPED_TRACE(id);
        auto* button = window->findChild<QWidget*>(QString::fromLatin1(id));
        ASSERT_NE(button, nullptr);
        const QRect area(button->mapTo(window.get(), QPoint(0, 0)), button->size());
        EXPECT_FALSE(toasts.intersects(area));
    }
    // The toasts must also stay inside the window.
    EXPECT_TRUE(window->rect().contains(toasts));
}

// The settings page scrolls at the window's smallest size: a toast keeps
// clear of its scroll bar along the window's right edge.
TEST_F(ShellTest, ToastsLeaveAPagesScrollBarUncovered) {
    auto window = open();
    // At the minimum size, the settings page needs its scroll bar.
    window->resize(window->minimumSize());
    window->shell().set_route(Route::Settings);
    components::toast(window.get(), components::ToastKind::Success, QStringLiteral("设置已保存"));
    auto* area = tarvintel_test::require<QScrollArea>(window, QStringLiteral("settings-scroll"));
    ASSERT_TRUE(QTest::qWaitFor([area] { return area->verticalScrollBar()->isVisible(); }))
        << "the settings page does not scroll at the window's smallest size";
    QScrollBar* bar = area->verticalScrollBar();
    auto* host = window->findChild<components::ToastHost*>(QStringLiteral("toast-host"));
    ASSERT_NE(host, nullptr);
    const QRect toasts(host->mapTo(window.get(), QPoint(0, 0)), host->size());
    const QRect scroll_bar(bar->mapTo(window.get(), QPoint(0, 0)), bar->size());
    ASSERT_GT(toasts.height(), 0);
    // Clear of it by a margin, not touching its edge.
    EXPECT_GE(scroll_bar.left() - toasts.right(), 8)
        << "toasts end at " << toasts.right() << ", the scroll bar starts at " << scroll_bar.left();
}

TEST(QtTranslations, QtsOwnTextsFollowTheInterfaceLanguage) {
    // An unknown locale finds no translation and reports false, while the default locale must find
    // Qt's own.
    EXPECT_FALSE(install_qt_translations(*QCoreApplication::instance(), QStringLiteral("xx_XX")));
    ASSERT_TRUE(install_qt_translations(*QCoreApplication::instance()))
        << "Qt's Chinese translations are missing (Debian: qt6-translations-l10n)";
    // Both texts come from Qt's own catalogues, so a changed text shows that the translations were
    // loaded.
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("File &name:"));
}

TEST_F(ShellTest, CustomTitleIsTrimmed) {
    tarvintel_core::Settings settings;
    // Leading and trailing spaces are removed; the inner space is kept.
    settings.window_title = "  机柜 A  ";
    save_settings(settings);
    auto window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("机柜 A"));
}

TEST_F(ShellTest, CreatesTheTenPagesOnceInRouteOrder) {
    auto window = open();
    // Matching by suffix ignores the namespaces in className. The list follows the Route order,
    // which differs from the shortcut order below.
    const char* expected[] = {"DevicesPage", "TerminalPage", "FilesPage",    "AppsPage", "ProcessesPage",
                              "PerfPage",    "MirrorPage",   "SettingsPage", "LogPage",  "AboutPage"};
    const auto& pages = window->shell().pages();
    ASSERT_EQ(pages.size(), std::size(expected));
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(QString::fromLatin1(pages[i]->metaObject()->className()).endsWith(QLatin1String(expected[i])));
    }
    EXPECT_EQ(window->shell().route(), Route::Devices);
    EXPECT_EQ(window->shell().current_page(), pages[0]);
}

// The pages in the order of their keys ctrl+1 … ctrl+9.
const Route kRoutesInKeyOrder[] = {Route::Devices,   Route::Apps, Route::Files,    Route::Perf, Route::Terminal,
                                   Route::Processes, Route::Log,  Route::Settings, Route::About};

TEST_F(ShellTest, EveryShortcutSelectsItsRoute) {
    auto window = open();
    // Shortcuts reach only an active window, so the test waits for activation first.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    AppShell& shell = window->shell();
    // Start from About so that ctrl-1 is a change too.
    shell.set_route(Route::About);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i + 1);
        // Qt::Key_1 + i gives the digit keys 1 to 9 in turn.
        QTest::keyClick(window.get(), static_cast<Qt::Key>(Qt::Key_1 + i), Qt::ControlModifier);
        EXPECT_EQ(shell.route(), kRoutesInKeyOrder[i]);
        EXPECT_EQ(shell.current_page(), shell.page(kRoutesInKeyOrder[i]));
        // The i-th route action belongs to the i-th route in key order.
        EXPECT_EQ(shell.route_actions()[i]->objectName(),
                  QString::fromLatin1(*route_action_name(kRoutesInKeyOrder[i])));
    }
}

// A page key takes the focus into its page, to the page's first control,
// from the sidebar entry of the page before as from a control inside it.
TEST_F(ShellTest, EveryShortcutMovesTheFocusToItsPagesFirstControl) {
    auto window = open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    AppShell& shell = window->shell();
    tarvintel_test::require<NavItem>(window, QStringLiteral("设备"))->setFocus(Qt::TabFocusReason);
    // The first pass starts from the Devices sidebar entry and then presses each key from wherever
    // the previous key left the focus, which is inside a page. The second pass first moves the
    // focus to the sidebar entry of the current page.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 9; ++i) {
            SCOPED_TRACE(QStringLiteral("ctrl-%1, pass %2").arg(i + 1).arg(pass + 1).toStdString());
            if (pass == 1) {
                // From the sidebar: the entry of the page shown now.
                const Route before = shell.route();
                // Sidebar entries are named by their route label.
                tarvintel_test::require<NavItem>(window, QString::fromUtf8(route_label(before)))
                    ->setFocus(Qt::TabFocusReason);
            }
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(Qt::Key_1 + i), Qt::ControlModifier);
            QWidget* page = shell.page(kRoutesInKeyOrder[i]);
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            EXPECT_TRUE(page->isAncestorOf(focus)) << focus->objectName().toStdString();
            EXPECT_EQ(focus, components::first_control(page)) << focus->objectName().toStdString();
        }
    }
}

TEST_F(ShellTest, TheCurrentRouteAgainChangesNothing) {
    auto window = open();
    AppShell& shell = window->shell();
    QSignalSpy spy(&shell, &AppShell::route_changed);
    // Three ways of asking for Devices while Devices is shown follow, and none of them may emit
    // route_changed.
    shell.route_actions()[0]->trigger();  // ctrl-1 while on Devices
    tarvintel_test::require<NavItem>(window, QStringLiteral("设备"))->click();
    shell.show_devices();
    EXPECT_EQ(spy.count(), 0);
    // A real change emits route_changed exactly once.
    tarvintel_test::require<NavItem>(window, QStringLiteral("应用"))->click();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(shell.route(), Route::Apps);
}

TEST_F(ShellTest, SidebarEntriesInShortcutOrderWithoutMirror) {
    auto window = open();
    const QStringList want = {"设备", "应用", "文件", "性能", "终端", "进程", "日志", "设置", "关于"};
    QStringList got;
    // The entries come back in child order, which must be the shortcut order, with no entry for
    // Mirror.
    for (NavItem* item : window->findChildren<NavItem*>()) got << item->objectName();
    EXPECT_EQ(got, want);
    window->shell().set_route(Route::Mirror);
    // Mirror has no entry, so no entry is marked active while it is shown.
    for (NavItem* item : window->findChildren<NavItem*>()) EXPECT_FALSE(item->is_active());
}

// Under a C or English locale the fallback for Chinese is the Japanese face
// of the CJK collection, which draws characters such as 关 and 直 in their
// Japanese forms; the window's text, Latin and Chinese alike, is one face.
TEST_F(ShellTest, ChineseTextIsDrawnInTheSimplifiedChineseFace) {
    auto window = open();
    auto* card = window->findChild<DeviceCard*>(QStringLiteral("sidebar-current-device"));
    ASSERT_NE(card, nullptr);
    // One line of mixed Latin and Chinese text is laid out in the card's font, and every glyph run
    // must come from the single simplified Chinese face, so the fallback never splits the text.
    QTextLayout layout(QStringLiteral("ADB 关闭 直连 设备"), card->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun& run : layout.glyphRuns()) faces << run.rawFont().familyName();
    EXPECT_EQ(faces, QStringList{QStringLiteral("Noto Sans CJK SC")});
}

TEST_F(ShellTest, DeviceCardTexts) {
    auto window = open();
    AppState& state = window->shell().state();
    auto* card = window->findChild<DeviceCard*>(QStringLiteral("sidebar-current-device"));
    ASSERT_NE(card, nullptr);
    // These are the texts shown while no device is active.
    EXPECT_EQ(card->name_text(), QStringLiteral("未连接设备"));
    EXPECT_EQ(card->detail_text(), QStringLiteral("在设备页选择或连接设备"));

    struct Case {
        std::string serial;
        std::optional<std::string> name;
        std::string state_word;
        QString name_text, detail_text;
    } cases[] = {
        {"R58M123", std::nullopt, "device", "R58M123", "USB · 已连接"},
        {"192.168.1.5:5555", "客厅", "device", "客厅", "192.168.1.5 · 已连接"},
        {"192.168.1.6:5555", std::nullopt, "offline", "192.168.1.6:5555", "192.168.1.6 · 未连接"},
        {"R58M999", std::nullopt, "unauthorized", "R58M999", "USB · 未连接"},
    };
    // The name is the stored name when there is one, and the serial otherwise. The detail is USB
    // for a serial without a colon, or else the host before the port. It is followed by the state,
    // and only the device state word counts as connected.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        state.devices = {device(c.serial, c.name)};
        state.connected = {entry(c.serial, c.state_word)};
        state.active_serial = c.serial;
        // notify makes the card read the changed state.
        state.notify();
        EXPECT_EQ(card->name_text(), c.name_text);
        EXPECT_EQ(card->detail_text(), c.detail_text);
    }
    window->shell().set_route(Route::Log);
    // Clicking the card on another page goes to the devices page.
    QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_EQ(window->shell().route(), Route::Devices);
}

TEST_F(ShellTest, BannerWhenAdbIsMissing) {
    // For this test's scope, this variable replaces the fixture's and points adb at a path that
    // does not exist.
    ScopedEnv missing("TARVINTEL_ADB", (home_.root() / "no-adb").string());
    auto window = open();
    AppShell& shell = window->shell();
    ASSERT_TRUE(shell.banner_visible());
    auto* message = window->findChild<components::ErrorBar*>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->message(),
              QStringLiteral("未找到 adb 可执行文件，请在「设置 → 设备 → adb 可执行文件路径」中选择 adb"));

    // Opening the settings page keeps the banner up.
    tarvintel_test::require<QPushButton>(window, QStringLiteral("adb-banner-settings"))->click();
    EXPECT_EQ(shell.route(), Route::Settings);
    EXPECT_TRUE(shell.banner_visible());

    tarvintel_test::require<QPushButton>(window, QStringLiteral("adb-banner-dismiss"))->click();
    EXPECT_FALSE(shell.banner_visible());
    shell.state().adb_path = home_.root();  // a folder: still missing
    shell.state().notify();
    EXPECT_FALSE(shell.banner_visible()) << "a dismissed banner stays hidden";
}

TEST_F(ShellTest, FoundAdbHidesTheBanner) {
    ScopedEnv missing("TARVINTEL_ADB", (home_.root() / "no-adb").string());
    auto window = open();
    AppShell& shell = window->shell();
    shell.state().adb_path = home_.root();
    shell.state().notify();
    EXPECT_TRUE(shell.banner_visible()) << "a folder is no adb";
    // The fake adb's path is an executable, so the banner goes away without being dismissed.
    shell.state().adb_path = adb_.path();
    shell.state().notify();
    EXPECT_FALSE(shell.banner_visible());
}

TEST_F(ShellTest, TitleBarButtons) {
    auto window = open();
    for (const char* id : {"window-minimize", "window-maximize", "window-close"}) {
        SCOPED_TRACE(id);
        auto* button = window->findChild<QPushButton*>(QString::fromLatin1(id));
        ASSERT_NE(button, nullptr);
        // Each title bar button is 46 × 34 pixels.
        EXPECT_EQ(button->width(), 46);
        EXPECT_EQ(button->height(), 34);
    }
    ASSERT_NE(window->findChild<QWidget*>(QStringLiteral("titlebar-drag")), nullptr);

    // The maximize button toggles, and a second click restores the window.
    tarvintel_test::require<QPushButton>(window, QStringLiteral("window-maximize"))->click();
    EXPECT_TRUE(window->isMaximized());
    tarvintel_test::require<QPushButton>(window, QStringLiteral("window-maximize"))->click();
    EXPECT_FALSE(window->isMaximized());
    tarvintel_test::require<QPushButton>(window, QStringLiteral("window-close"))->click();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ShellTest, LongTitleKeepsTheButtonsInView) {
    tarvintel_core::Settings settings;
    // A 400-character title must not push the close button out of the window.
    settings.window_title = std::string(400, 'W');
    save_settings(settings);
    auto window = open();
    auto* close = tarvintel_test::require<QPushButton>(window, QStringLiteral("window-close"));
    QApplication::processEvents();
    // The close button's right edge, in window coordinates, must be at most the window's width.
    EXPECT_LE(close->mapTo(window.get(), QPoint(close->width(), 0)).x(), window->width());
}

// Writes the window in both themes into the build folder for a reviewer.
TEST_F(ShellTest, ScreenshotsInLightAndDark) {
    // Each theme is saved before its own window opens, so that each picture shows one theme.
    for (auto [mode, name] : {std::pair{tarvintel_core::ThemePreference::Light, "light"},
                              std::pair{tarvintel_core::ThemePreference::Dark, "dark"}}) {
        SCOPED_TRACE(name);
        tarvintel_core::Settings settings;
        settings.theme = mode;
        save_settings(settings);
        auto window = open();
        QApplication::processEvents();
        const QImage image = window->grab().toImage();
        const QString path = QStringLiteral("shell_%1.png").arg(QString::fromLatin1(name));
        ASSERT_TRUE(image.save(path));
        EXPECT_FALSE(QImage(path).isNull());
        QSet<QRgb> colours;
        // Every 16th pixel is sampled in each direction, and more than 4 distinct colours must
        // appear, which tells a drawn window from a blank one.
        for (int y = 0; y < image.height(); y += 16)
            for (int x = 0; x < image.width(); x += 16) colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 4) << "the picture is blank";
    }
}

// What the pages start at creation waits for the first frame: until then no
// adb has run and the terminal has no shell.
TEST_F(ShellTest, StartsComeAfterTheFirstFrame) {
    auto window = open();
    auto* terminal = qobject_cast<pages::terminal::TerminalPage*>(window->shell().page(Route::Terminal));
    ASSERT_NE(terminal, nullptr);
    // Right after opening, before the event loop has run, nothing has started.
    EXPECT_EQ(terminal->tab_count(), 0u);
    EXPECT_TRUE(adb_.calls().empty());
    EXPECT_FALSE(window->shell().state().refreshing);

    // Letting the event loop run brings the first frame, after which the terminal opens its first
    // tab and the device listing calls adb.
    ASSERT_TRUE(QTest::qWaitFor([&] { return terminal->tab_count() == 1u; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !adb_.calls().empty(); }));
    // The first adb call is the device listing that the fixture answers.
    EXPECT_EQ(adb_.calls()[0], (std::vector<std::string>{"devices", "-l"}));
}

// The program's style, counting how often each widget is polished. While it
// lives it is the application's style; the program's own comes back after.
class PolishCount : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the program style it wraps.
    PolishCount() : QProxyStyle(new theme::ProgramStyle) {}

    void polish(QWidget* widget) override {
        // Counts are keyed by widget pointer, and the map is read only while the window and its
        // widgets still exist.
        ++polished[widget];
        QProxyStyle::polish(widget);
    }
    using QProxyStyle::polish;

    std::map<QWidget*, int> polished;
};

// The first frame polishes each of its widgets once: none is polished,
// moved under another parent or given a style sheet of its own, and
// polished again.
TEST_F(ShellTest, TheFirstFrameStylesEachWidgetOnce) {
    theme::apply_theme(tarvintel_core::ThemePreference::Light, tarvintel_core::Skin::ClassicBlue, std::nullopt);
    auto* count = new PolishCount;
    QApplication::setStyle(count);  // the application owns it
    {
        auto window = open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
        // More than 50 polished widgets shows that the count saw the whole window, not an empty
        // map.
        EXPECT_GT(count->polished.size(), 50u);
        for (const auto& [widget, times] : count->polished) {
            if (times == 1) continue;
            ADD_FAILURE() << widget->metaObject()->className() << " \"" << widget->objectName().toStdString()
                          << "\" polished " << times << " times";
        }
    }
    // Setting a new style makes the application delete PolishCount, and the program's style is
    // back in place for later tests.
    QApplication::setStyle(new theme::ProgramStyle);
}

// A page switched to before the first frame shows with what it started.
TEST_F(ShellTest, ASwitchBeforeTheFirstFrameStartsThePagesFirst) {
    auto window = open();
    AppShell& shell = window->shell();
    auto* terminal = qobject_cast<pages::terminal::TerminalPage*>(shell.page(Route::Terminal));
    ASSERT_NE(terminal, nullptr);
    // The switch happens before the event loop runs, yet the terminal already has its tab and the
    // refresh has begun.
    shell.set_route(Route::Terminal);
    EXPECT_EQ(terminal->tab_count(), 1u);
    EXPECT_TRUE(shell.state().refreshing);  // the devices page's refresh came first
}

// Only the devices page is built at start. Each other page exists with what
// it starts (the terminal's first tab) and builds its widgets when it is
// first shown, in time for a lookup right after the switch.
TEST_F(ShellTest, HiddenPagesBuildTheirWidgetsWhenFirstShown) {
    auto window = open();
    AppShell& shell = window->shell();
    auto* terminal = qobject_cast<pages::terminal::TerminalPage*>(shell.page(Route::Terminal));
    ASSERT_NE(terminal, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return terminal->tab_count() == 1u; }));
    // The terminal's tab exists before its widgets do, so its input line is not built yet.
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("terminal-input")), nullptr);

    for (Route route : kNavigationRoutes) {
        SCOPED_TRACE(static_cast<int>(route));
        auto* page = qobject_cast<pages::DeferredPage*>(shell.page(route));
        if (page == nullptr) continue;  // built at once
        // Each deferred page stays unbuilt until its route is first set, and is built by the time
        // set_route returns.
        EXPECT_FALSE(page->built());
        shell.set_route(route);
        EXPECT_TRUE(page->built());
        EXPECT_FALSE(page->findChildren<QWidget*>().isEmpty());
    }
    // Building the terminal page made its input findable, and the input shows once its route is
    // current.
    QWidget* input = window->findChild<QWidget*>(QStringLiteral("terminal-input"));
    ASSERT_NE(input, nullptr);
    shell.set_route(Route::Terminal);
    EXPECT_TRUE(input->isVisible());
}

// Damaged settings, device history and mirroring files are set aside and
// the window starts without them; once it is up, a toast says so for each,
// naming where the file went, only once, and the log holds one line for each.
TEST_F(ShellTest, DamagedStoresAreToldOnceTheWindowIsUp) {
    // Truncated JSON for the settings and for the device history.
    tarvintel_test::write_file(home_.data_dir() / "settings.json", "{\"theme\": \"Dark\", ");
    tarvintel_test::write_file(home_.data_dir() / "devices.json", "[{\"serial\": \"R58M\"");
    // An array for the mirroring file, which the test expects the mirror store to reject as
    // damaged.
    tarvintel_test::write_file(home_.data_dir() / "mirror.json", "[]");
    auto window = open();
    auto* host = window->findChild<components::ToastHost*>(QStringLiteral("toast-host"));
    ASSERT_NE(host, nullptr);
    // A 60-second duration keeps the toasts from expiring during the test.
    host->set_duration_ms(60000);
    // Finds the set-aside copy, named after the file followed by .corrupt- and a suffix, and
    // returns its full path, or an empty string when there is none.
    const auto set_aside = [&](const char* file) {
        for (const auto& entry : std::filesystem::directory_iterator(home_.data_dir())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(std::string(file) + ".corrupt-")) return QString::fromStdString(entry.path().string());
        }
        return QString();
    };
    const std::vector<components::ShownToast> expected = {
        {components::ToastKind::Info,
         QStringLiteral("设置文件已损坏，已另存为 %1，本次使用默认设置").arg(set_aside("settings.json"))},
        {components::ToastKind::Info,
         QStringLiteral("设备历史文件已损坏，已另存为 %1，本次使用空的设备历史").arg(set_aside("devices.json"))},
        {components::ToastKind::Info,
         QStringLiteral("投屏设置文件已损坏，已另存为 %1，本次使用默认设置").arg(set_aside("mirror.json"))},
    };
    // The test waits for at least three toasts and then compares exactly, so a fourth toast also
    // fails.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->shown().size() >= expected.size(); }));
    EXPECT_EQ(host->shown(), expected);
    // With the damaged files set aside, the state holds the defaults.
    EXPECT_EQ(window->shell().state().settings, tarvintel_core::Settings::defaults());
    EXPECT_TRUE(window->shell().state().devices.empty());

    const std::string log = tarvintel_test::read_file(tarvintel_core::today_log_path());
    for (const char* file : {"settings.json", "devices.json", "mirror.json"}) {
        SCOPED_TRACE(file);
        const std::string named = (home_.data_dir() / file).string() + " 已损坏（";
        const size_t at = log.find(named);
        ASSERT_NE(at, std::string::npos) << log;
        // A second search starting one past the first hit must fail, which shows that each file is
        // logged only once.
        EXPECT_EQ(log.find(named, at + 1), std::string::npos) << log;
        // The log names where each file was set aside.
        EXPECT_NE(log.find("已另存为 " + set_aside(file).toStdString()), std::string::npos) << log;
    }

    // Showing the mirror page afterwards must not toast again.
    window->shell().set_route(Route::Mirror);
    QCoreApplication::processEvents();
    EXPECT_EQ(host->shown(), expected);
}
