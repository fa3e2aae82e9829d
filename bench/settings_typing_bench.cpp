// Typing an adb path into the settings page: the UI-thread time of each
// keystroke sent through QTest, and the time until the settled text is saved.
// Prints the median and the slowest key in milliseconds.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "components/toast_host.h"
#include "pages/settings/settings_page.h"
#include "state/app_state.h"

namespace {

using Clock = std::chrono::steady_clock;

// Converts a duration to fractional milliseconds, keeping sub-millisecond keystroke times.
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A private data folder and home, so that the run touches nothing of the user's.
std::filesystem::path private_home() {
    // mkdtemp replaces the XXXXXX with a unique suffix and creates the folder; if it fails, the
    // program exits with status 1 before touching anything.
    char pattern[] = "/tmp/settings-typing-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made == nullptr) std::exit(1);
    const std::filesystem::path root(made);
    ::setenv("APPDATA", (root / "appdata").c_str(), 1);
    ::setenv("HOME", root.c_str(), 1);
    ::unsetenv("TARVINTEL_ADB");
    // APPDATA and HOME now point inside the new folder, and TARVINTEL_ADB is unset, so a value of
    // it in the user's environment cannot change the run.
    return root;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Called before QApplication and AppState are made, so both see the private APPDATA and HOME.
    const std::filesystem::path root = private_home();
    QApplication app(argc, argv);
    tarvintel_ui::AppState state;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    tarvintel_ui::components::ToastHost toasts(&window);
    auto* page = new tarvintel_ui::pages::settings::SettingsPage(state, &window);
    layout->addWidget(page);
    window.resize(1200, 800);
    window.show();
    // One round of events lays out and shows the page before any key is sent.
    QApplication::processEvents();

    auto* input = page->findChild<QLineEdit*>(QStringLiteral("settings-adb-path"));
    input->setFocus();
    const QString text = QStringLiteral("/nonexistent/adb");
    std::vector<double> per_key;
    // The typed path is 16 characters, so per_key ends with 16 entries.
    for (const QChar c : text) {
        const Clock::time_point start = Clock::now();
        // Every character of the path is ASCII, so toLatin1 keeps each one; the time includes the
        // key event's handling on this thread.
        QTest::keyClick(input, c.toLatin1());
        per_key.push_back(ms(Clock::now() - start));
    }
    const Clock::time_point typed = Clock::now();
    // qWaitFor keeps processing events while it waits, so the page's settle timer can fire. The
    // wait ends once the page reports the path settled and the state holds a value, or after 15 s.
    const bool saved =
        QTest::qWaitFor([&] { return page->adb_path_settled() && state.settings.adb_path.has_value(); }, 15000);
    // Measured even when the wait timed out, in which case it is about 15000 ms.
    const double settled_ms = ms(Clock::now() - typed);
    if (!saved) std::printf("the typed path was not saved within 15 s\n");

    std::vector<double> sorted = per_key;
    std::sort(sorted.begin(), sorted.end());
    std::printf("keys: %zu\n", per_key.size());
    // With 16 keys, index 8 is the upper of the two middle values.
    std::printf("median UI-thread time per key: %.3f ms\n", sorted[sorted.size() / 2]);
    std::printf("slowest key: %.3f ms\n", sorted.back());
    std::printf("saved after the last key: %.0f ms (settle %d ms)\n", settled_ms,
                tarvintel_ui::pages::settings::SettingsPage::kSettleMs);
    std::printf("saved value: %s\n", state.settings.adb_path.value_or("(none)").c_str());
    // The page is deleted before the folder is removed.
    delete page;
    // The error_code overload reports a failed removal in ignored instead of throwing.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
