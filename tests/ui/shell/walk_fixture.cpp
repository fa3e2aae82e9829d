/*
 * Gives the page-walk tests their shared steps: opening the main window with a saved starting
 * theme at a clamped size, switching theme through the settings page, and checking a view once it
 * has settled. check_and_save waits through settle, runs the widget checks on a grab, clicks rows
 * in the selectable tables, saves a PNG and expects no faults. check_dialog puts a dialog from an
 * opener through the same step, then closes every open dialog. The destructor drops the window and
 * puts back the light theme, which is process-wide, so the next parameter set starts from it.
 */
#include "walk_fixture.h"

namespace tarvintel_test::ui_walk {
namespace {

using namespace tarvintel_ui;
using tarvintel_core::ThemePreference;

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
        // Labels add their text too, so a label whose text changes without moving still counts as
        // a change.
        signature += QStringLiteral("%1,%2,%3,%4;").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        if (auto* label = qobject_cast<QLabel*>(widget)) signature += label->text();
    }
    return signature;
}

QString report(const std::vector<Fault>& faults) {
    QString text;
    // One indented line per fault as widget, [check], detail; no faults gives an empty string.
    for (const Fault& f : faults) text += QStringLiteral("\n  %1 [%2] %3").arg(f.widget, f.check, f.detail);
    return text;
}

}  // namespace

std::string walk_param_name(const std::tuple<ThemeRun, WindowSize>& param) {
    std::string name = std::string(std::get<0>(param).name) + "_" + std::get<1>(param).name;
    // gtest parameter names may hold only letters, digits and underscores: "light-to-dark" with
    // "1280x800" becomes "light_to_dark_1280x800".
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

QString view_name(const QWidget* page) {
    if (!page->objectName().isEmpty()) return page->objectName();
    // Without an object name, the class name after its last "::" is used.
    return QString::fromLatin1(page->metaObject()->className()).section(QStringLiteral("::"), -1);
}

// Returns false after 15000 ms without `done` turning true; events are processed while waiting.
bool wait_until(const std::function<bool()>& done) { return QTest::qWaitFor(done, 15000); }

// A result that arrives late (a version read, a sample) moves widgets for a
// while on a busy machine.
void settle(QWidget* top) {
    // A loader that never goes is not a failure here: after the timeout the layout wait runs
    // anyway.
    wait_until([top] { return !loading(top); });
    QString before = layout_signature(top);
    // At most 40 rounds of 150 ms, about 6 s; it returns once two signatures in a row match, or
    // silently if the layout is still moving at the end.
    for (int round = 0; round < 40; ++round) {
        QTest::qWait(150);
        const QString now = layout_signature(top);
        if (now == before) return;
        before = now;
    }
}

// The fake scrcpy answers its version query with this output.
WalkFixture::WalkFixture() { scrcpy_.on_version({{"stdout", "scrcpy 3.1 test build\n"}}); }

WalkFixture::~WalkFixture() {
    if (window_) dialogs::close_top_dialog(window_.get());
    window_.reset();
    theme::apply_theme(ThemePreference::Light, tarvintel_core::Skin{}, std::nullopt);
}

void WalkFixture::open_sized_window() {
    tarvintel_core::Settings settings;
    settings.theme = run().at_start;
    // Saved before the window opens so that it starts in the run's theme.
    ASSERT_TRUE(settings.save(home_.data_dir()).ok());
    window_ = shell::open_main_window();
    ASSERT_TRUE(window_);
    // A size beyond the screen is cut to it, as the program opens its window.
    const QSize screen = window_->screen()->availableGeometry().size();
    // With an example minimum of 900×600, 1280×800 on a 1366×728 free area becomes 1280×728;
    // expandedTo keeps the minimum even on a smaller screen.
    window_->resize(size().size.value_or(window_->minimumSize()).boundedTo(screen).expandedTo(window_->minimumSize()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
}

void WalkFixture::switch_theme(ThemePreference to) {
    shell().set_route(shell::Route::Settings);
    auto* option = window_->findChild<QAbstractButton*>(
        QStringLiteral("settings-theme:%1").arg(to == ThemePreference::Dark ? 2 : 1));
    ASSERT_NE(option, nullptr);
    QTest::mouseClick(option, Qt::LeftButton);
    ASSERT_EQ(theme::current_mode(), to == ThemePreference::Dark ? theme::Mode::Dark : theme::Mode::Light);
    // The "设置已保存" toast goes before the pages are looked at.
    ASSERT_TRUE(wait_until([this] { return !toast_shown(); }));
}

bool WalkFixture::toast_shown() {
    const auto frames = window_->findChildren<QFrame*>();
    return std::any_of(frames.begin(), frames.end(), [](QFrame* f) {
        // A toast is told apart by its "surface" property, not by its class.
        return f->isVisible() && f->property("surface").toString() == QLatin1String("toast");
    });
}

// The screen's logical size leads the name when it is not the desktop's.
QString WalkFixture::shot_name(const QString& view) const {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // A 1920×1080 screen gives no prefix; 2560×1440 gives names such as
    // "screen2560x1440-dark-minimum-Files.png".
    const QString prefix = screen == QSize(1920, 1080)
                               ? QString()
                               : QStringLiteral("screen%1x%2-").arg(screen.width()).arg(screen.height());
    return QStringLiteral("%1%2-%3-%4.png").arg(prefix, QLatin1String(run().name), QLatin1String(size().name), view);
}

void WalkFixture::check_and_save(QWidget* top, const QString& view) {
    settle(top);
    std::vector<Fault> faults = check_widgets(top, top->grab().toImage());
    for (const char* id : kSelectableTables) {
        // A table missing from this view is skipped. Its row clicks come after check_widgets, so
        // the saved grab may show a selected row.
        if (auto* table = top->findChild<QTableView*>(QLatin1String(id))) {
            const auto row_faults = check_selected_row(table);
            faults.insert(faults.end(), row_faults.begin(), row_faults.end());
        }
    }
    const QDir gallery(QStringLiteral(TARVINTEL_UI_GALLERY_DIR));
    gallery.mkpath(QStringLiteral("."));
    top->grab().save(gallery.filePath(shot_name(view)));
    EXPECT_TRUE(faults.empty()) << view.toStdString() << report(faults).toStdString();
}

void WalkFixture::check_dialog(const QString& view, const std::function<void()>& open) {
    SCOPED_TRACE(view.toStdString());
    open();
    // The failure is not fatal: returning lets later dialogs in the same test still be checked.
    if (!wait_until([&] { return dialogs::top_dialog(window_.get()) != nullptr; })) {
        ADD_FAILURE() << view.toStdString() << ": the opener opened no dialog";
        return;
    }
    QDialog* dialog = dialogs::top_dialog(window_.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    check_and_save(dialog, view);
    expect_inside_screen(dialog, view);
    while (dialogs::top_dialog(window_.get())) dialogs::close_top_dialog(window_.get());
    // Lets dialogs scheduled for deletion on close be deleted before the next opener runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WalkFixture::expect_inside_screen(QWidget* dialog, const QString& view) {
    const QRect screen = dialog->screen()->availableGeometry();
    const QRect frame = dialog->frameGeometry();
    // frameGeometry includes the window frame, so a title bar pushed off screen fails too.
    EXPECT_TRUE(screen.contains(frame)) << view.toStdString() << ": " << frame.width() << "×" << frame.height()
                                        << " at " << frame.x() << "," << frame.y() << " on a screen of "
                                        << screen.width() << "×" << screen.height();
}

void WalkFixture::click(const QString& id) {
    auto* button = window_->findChild<QAbstractButton*>(id);
    ASSERT_NE(button, nullptr) << id.toStdString();
    // Clicking a disabled button would silently do nothing, so the test stops here instead.
    ASSERT_TRUE(button->isEnabled()) << id.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace tarvintel_test::ui_walk
