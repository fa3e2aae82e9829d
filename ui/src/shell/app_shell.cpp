/*
 * Builds the main window's content: a title bar on top, then the sidebar beside a column with the
 * adb-missing banner above a stack of pages. The constructor runs in a fixed order: shortcut
 * actions, state and history, the layout frame, the pages (with their start work collected into
 * starts_), the signal connections, and a first refresh. refresh() is the single place that turns
 * AppState, route_ and the banner flag into what the title bar, sidebar, banner and stack show.
 * The collected start work runs on a zero-delay timer after the first paint, or from apply_route
 * if a page switch comes first.
 */
#include "shell/app_shell.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "components/error_bar.h"
#include "components/first_control.h"
#include "components/save_error.h"
#include "components/toast_host.h"
#include "components/widget_stack.h"
#include "pages/about/about_page.h"
#include "pages/apps/apps_page.h"
#include "pages/devices/devices_page.h"
#include "pages/files/files_page.h"
#include "pages/log/log_page.h"
#include "pages/mirror/mirror_page.h"
#include "pages/perf/perf_page.h"
#include "pages/processes/processes_page.h"
#include "pages/settings/settings_page.h"
#include "pages/terminal/terminal_page.h"
#include "process/locations.h"
#include "shell/sidebar.h"
#include "shell/title_bar.h"
#include "state/app_state.h"
#include "state/start_queue.h"
#include "theme/palette.h"
#include "theme/theme.h"

namespace tarvintel_ui::shell {

// The %1 placeholder receives tarvintel_core::kAdbExecutable, so the message names the executable
// the user has to locate.
QString adb_banner_message() {
    return QStringLiteral("未找到 adb 可执行文件，请在「设置 → 设备 → adb 可执行文件路径」中选择 %1")
        .arg(QString::fromLatin1(tarvintel_core::kAdbExecutable));
}

// The route actions come first and need no state. load_history returns a message only when it set
// the saved history aside, and that message is shown as a toast.
AppShell::AppShell(QWidget* parent) : QWidget(parent) {
    install_route_actions();
    state_ = new AppState(this);
    const std::optional<std::string> history_set_aside = state_->load_history();
    // The frame first, so that each page is born inside the content stack:
    // moving a built page there later would re-style every widget it holds.
    build_ui();
    {
        // Start work the pages request inside this scope is held in starts_ to run later, instead
        // of running while the window is still being built.
        StartQueue::Collecting collect(starts_);
        if (history_set_aside) {
            // toast_when_up is called here rather than directly because the window is not shown
            // yet.
            components::toast_when_up(this, components::ToastKind::Info, QString::fromStdString(*history_set_aside));
        }
        create_pages();
    }
    // Signals are connected only after every page exists, so a state change cannot trigger a
    // refresh that reads an empty slot in pages_.
    connect_signals();
    // This first refresh sets the title, the sidebar state, the banner and the Devices page as
    // current.
    refresh();
}

// The first paint of the shell is part of the window's first frame; the
// frame reaches the screen before the event loop runs the timer.
bool AppShell::event(QEvent* event) {
    // first_frame_seen_ makes only the first paint schedule the start work; later paints just pass
    // through.
    if (event->type() == QEvent::Paint && !first_frame_seen_) {
        first_frame_seen_ = true;
        QTimer::singleShot(0, this, [this] { start_pages(); });
    }
    return QWidget::event(event);
}

// This is also called by apply_route. A page switch before the first frame therefore runs the
// queued work before the new page is shown.
void AppShell::start_pages() { starts_.run(); }

void AppShell::install_route_actions() {
    for (size_t i = 0; i < kNavigationRoutes.size(); ++i) {
        const Route route = kNavigationRoutes[i];
        auto* action = new QAction(this);
        // Dereferencing the optional is valid here: Mirror is the only route without an action
        // name, and it is not in kNavigationRoutes.
        action->setObjectName(QString::fromLatin1(*route_action_name(route)));
        // Key_1 plus the index gives Ctrl+1 to Ctrl+9. For example, index 2 (Files) is Qt::Key_1 +
        // 2, which is Ctrl+3.
        action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + static_cast<int>(i))));
        // With ApplicationShortcut, the key works while any window of the application is active,
        // not only this widget's.
        action->setShortcutContext(Qt::ApplicationShortcut);
        connect(action, &QAction::triggered, this, [this, route] { show_from_keyboard(route); });
        addAction(action);
        actions_[i] = action;
    }
}

// Pages are created in the Route enum's order. That order is also the order in which their queued
// start work runs.
void AppShell::create_pages() {
    AppState& state = *state_;
    QWidget* const stack = content_;
    // The add helper stores each page in pages_ at its route's index and puts it into the content
    // stack. page(route) relies on every slot being filled.
    const auto add = [this](Route route, QWidget* page) {
        pages_[static_cast<int>(route)] = page;
        content_->add(page);
    };
    // Only the devices page is on screen at start; the others build their
    // widgets when first shown.
    constexpr auto later = pages::PageBuild::OnFirstShow;
    // Pages are parented to the stack at construction so they are styled only once, as build_ui's
    // comment explains.
    auto* devices = new pages::devices::DevicesPage(state, stack);
    add(Route::Devices, devices);
    // The only automatic device-list refresh, started before anything the
    // other pages start.
    start_soon(devices, [devices] { devices->reload_devices(); });
    add(Route::Terminal, new pages::terminal::TerminalPage(state, stack, later));
    add(Route::Files, new pages::files::FilesPage(state, stack, later));
    add(Route::Apps, new pages::apps::AppsPage(state, stack, later));
    add(Route::Processes, new pages::processes::ProcessesPage(state, stack, later));
    add(Route::Perf, new pages::perf::PerfPage(state, stack, later));
    add(Route::Mirror, new pages::mirror::MirrorPage(state, stack, later));
    add(Route::Settings, new pages::settings::SettingsPage(state, stack, later));
    // The log and about pages take no AppState.
    auto* log = new pages::log::LogPage(stack, later);
    add(Route::Log, log);
    // The log reload is queued after everything the earlier pages queued, so it runs after the
    // device refresh.
    start_soon(log, [log] { log->reload(); });
    add(Route::About, new pages::about::AboutPage(stack, later));
}

void AppShell::build_ui() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    title_bar_ = new TitleBar(this);
    root->addWidget(title_bar_);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    sidebar_ = new Sidebar(this);
    body->addWidget(sidebar_);

    auto* main_column = new QVBoxLayout;
    main_column->setContentsMargins(0, 0, 0, 0);
    main_column->setSpacing(0);
    banner_holder_ = new QWidget(this);
    // A fixed vertical policy keeps the banner at its own height, so the content stack takes all
    // the remaining space.
    banner_holder_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* holder_layout = new QVBoxLayout(banner_holder_);
    // The top margin of 12 and bottom margin of 0 separate the banner from the title bar but not
    // from the page below.
    holder_layout->setContentsMargins(16, 12, 16, 0);
    main_column->addWidget(banner_holder_);

    content_ = new components::WidgetStack(this);
    // With an Ignored policy the stack's size hints are not used, so a large page cannot force the
    // window to grow.
    content_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    main_column->addWidget(content_, 1);
    body->addLayout(main_column, 1);
    root->addLayout(body, 1);
}

void AppShell::connect_signals() {
    // Every AppState change triggers a full refresh. Nothing in the shell is updated piecemeal.
    connect(state_, &AppState::changed, this, &AppShell::refresh);
    connect(state_, &AppState::history_save_failed, this,
            [this](const QString& error) { components::report_save_error(this, QStringLiteral("设备历史"), error); });
    connect(sidebar_, &Sidebar::route_clicked, this, &AppShell::set_route);
    connect(sidebar_, &Sidebar::device_card_clicked, this, &AppShell::show_devices);
}

// Built the first time adb is missing: with adb found, the banner never shows.
void AppShell::build_adb_banner() {
    // The buttons widget is created without a parent and handed to the ErrorBar below.
    auto* buttons = new QWidget;
    auto* button_row = new QHBoxLayout(buttons);
    button_row->setContentsMargins(0, 0, 0, 0);
    button_row->setSpacing(8);
    auto* settings = new QPushButton(QStringLiteral("去设置"), buttons);
    settings->setObjectName(QStringLiteral("adb-banner-settings"));
    auto* dismiss = new QPushButton(QStringLiteral("关闭"), buttons);
    dismiss->setObjectName(QStringLiteral("adb-banner-dismiss"));
    // Both buttons get the dynamic property size set to small.
    for (QPushButton* b : {settings, dismiss}) b->setProperty("size", QStringLiteral("small"));
    button_row->addWidget(settings);
    button_row->addWidget(dismiss);
    banner_ = new components::ErrorBar(adb_banner_message(), buttons, banner_holder_);
    // The banner is added to the holder's layout created in build_ui. That layout starts empty, so
    // the banner is its only widget.
    banner_holder_->layout()->addWidget(banner_);
    connect(settings, &QPushButton::clicked, this, &AppShell::banner_open_settings);
    connect(dismiss, &QPushButton::clicked, this, &AppShell::dismiss_adb_banner);
}

void AppShell::apply_route(Route route) {
    // Returning early when the route is unchanged means route_changed is emitted only on a real
    // change, and no refresh happens otherwise.
    if (route == route_) return;
    start_pages();  // no page shows before what it starts
    route_ = route;
    refresh();
    emit route_changed(route);
}

// A page key takes the focus along: into the page, to its first control.
void AppShell::show_from_keyboard(Route route) {
    // The focus moves even when the route was already current, because apply_route's early return
    // does not skip the next line.
    apply_route(route);
    components::focus_first_control(page(route));
}

void AppShell::dismiss_adb_banner() {
    // The dismissal lasts for the shell's lifetime. The banner stays built and is only hidden,
    // even if adb is still missing on a later refresh.
    adb_banner_dismissed_ = true;
    refresh();
}

QWidget* AppShell::current_page() const { return content_->current(); }

// isHidden reports the explicit hide set in refresh. It stays true or false whether or not the
// window itself has been shown yet.
bool AppShell::banner_visible() const { return !banner_holder_->isHidden(); }

bool AppShell::adb_present() const {
    std::error_code ec;
    // The error_code overload does not throw: a path that cannot be examined counts as absent. The
    // check runs on every refresh, so a changed adb_path takes effect right away.
    return std::filesystem::is_regular_file(state_->adb_path, ec);
}

bool AppShell::active_device_connected() const {
    // The device counts as connected only if there is an active serial and that serial is reported
    // online.
    return state_->active_serial && state_->is_online(*state_->active_serial);
}

void AppShell::refresh() {
    const auto& settings = state_->settings;
    // The same title goes to the drawn title bar and to the native window title.
    const QString title = QString::fromStdString(settings.window_title_or_default());
    title_bar_->set_title(title);
    window()->setWindowTitle(title);
    sidebar_->set_route(route_);
    sidebar_->set_device(sidebar_device_summary(state_->active_serial, state_->devices, active_device_connected()));
    const bool banner_shown = !adb_present() && !adb_banner_dismissed_;
    // The banner is built lazily, the first time it is needed. After that, refresh only hides or
    // shows its holder.
    if (banner_shown && banner_ == nullptr) build_adb_banner();
    banner_holder_->setHidden(!banner_shown);
    // page(route_) is always filled here, because create_pages ran in the constructor before any
    // refresh.
    content_->set_current(page(route_));
}

}  // namespace tarvintel_ui::shell
