// The devices page at rack scale, in UI-thread CPU time, through the whole
// window as the program opens it, over a stand-in adb that lists 10 to 2000
// devices and answers every device command at once:
// - refresh: a click on "刷新" until the result is merged, every page has
//   reacted and the window is drawn (a listing of the same devices again);
// - click: a click on another online row until the page has reacted and the
//   window is drawn (the reaction), and until the collection it starts has
//   come back and been drawn too.
// Each beside a plain QListWidget of the same rows drawn the same way.
// Offscreen unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fake_adb_scenario.h"
#include "pages/devices/device_list_model.h"
#include "shell/app_shell.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "state/app_state.h"
#include "state/run_job.h"
#include "test_env.h"

namespace {

double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs the event loop until the background jobs have ended and their results
// and the frame they ask for have been handled. The UI thread sleeps while
// it waits, so its CPU time counts only the work.
void settle() {
    do {
        tarvintel_ui::job_pool().waitForDone(2);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } while (tarvintel_ui::job_pool().activeThreadCount() > 0);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::string serial_of(int i) { return "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250) + ":5555"; }

std::string listing(int devices) {
    std::string text = "List of devices attached\n";
    for (int i = 0; i < devices; ++i) {
        text += serial_of(i) + " device product:box model:TV_Box transport_id:" + std::to_string(i + 1) + "\n";
    }
    return text;
}

struct Figures {
    double refresh_ms = 0;
    double click_ms = 0;    // the reaction: the click handled and its frame drawn
    double collect_ms = 0;  // the reaction and the collection's results
};

// Draws the frame the window has asked for, and nothing queued besides.
void draw_frame(QWidget& window) { QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest); }

// Clicks the row of `serial`; returns the UI thread's CPU time just before the click.
double click_row(QListView& list, const std::string& serial) {
    QAbstractItemModel* model = list.model();
    const QModelIndexList found =
        model->match(model->index(0, 0), tarvintel_ui::pages::devices::DeviceListModel::IdRole,
                     QString::fromStdString("device-row:" + serial), 1, Qt::MatchExactly);
    if (found.isEmpty()) {
        std::fprintf(stderr, "no row for %s\n", serial.c_str());
        std::exit(1);
    }
    list.scrollTo(found.first());
    settle();
    const QRect rect = list.visualRect(found.first());
    const double before = thread_cpu_ms();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 20, rect.center().y()));
    return before;
}

Figures measure_window(int devices) {
    tarvintel_test::PrivateHome home;
    tarvintel_test::FakeAdb fake;
    fake.on({"devices", "-l"}, tarvintel_test::out(listing(devices)));
    fake.otherwise(tarvintel_test::out(""));
    tarvintel_test::ScopedEnv adb_env("TARVINTEL_ADB", fake.path());
    auto window = tarvintel_ui::shell::open_main_window();
    tarvintel_ui::AppState& state = window->shell().state();
    // The start-up refresh and the collection of the device it selects.
    while (state.connected.size() != static_cast<size_t>(devices)) settle();
    settle();
    auto* refresh = window->findChild<QPushButton*>(QStringLiteral("devices-refresh"));
    auto* list = window->findChild<QListView*>(QStringLiteral("devices-list"));

    Figures figures;
    const double start = thread_cpu_ms();
    refresh->click();
    while (state.refreshing) settle();
    settle();
    figures.refresh_ms = thread_cpu_ms() - start;

    const std::string target = serial_of(devices / 2);
    const double click = click_row(*list, target);  // scrolled into view first, outside the timing
    draw_frame(*window);
    figures.click_ms = thread_cpu_ms() - click;
    settle();
    figures.collect_ms = thread_cpu_ms() - click;
    if (state.active_serial != target) std::fprintf(stderr, "the click did not select %s\n", target.c_str());
    state.wait_for_saves();
    return figures;
}

Figures measure_reference(int devices) {
    QListWidget list;
    list.resize(264, 800);
    list.show();
    settle();
    Figures figures;
    const double start = thread_cpu_ms();
    list.clear();
    for (int i = 0; i < devices; ++i) {
        list.addItem(QStringLiteral("TV Box\n") + QString::fromStdString(serial_of(i)) + QStringLiteral(" · 已连接"));
    }
    settle();
    figures.refresh_ms = thread_cpu_ms() - start;
    const double click = thread_cpu_ms();
    list.setCurrentRow(devices / 2);
    settle();
    figures.click_ms = figures.collect_ms = thread_cpu_ms() - click;
    return figures;
}

double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("UI-thread CPU in ms, medians of 5 runs; the reference is a QListWidget of the same rows\n");
    std::printf("%8s %9s %9s %7s %9s %9s %7s %16s\n", "devices", "refresh", "reference", "ratio", "click", "reference",
                "ratio", "click+collected");
    for (int devices : {10, 100, 500, 2000}) {
        std::vector<double> refresh, click, collect, ref_refresh, ref_click;
        for (int run = 0; run < 5; ++run) {
            const Figures page = measure_window(devices);
            const Figures reference = measure_reference(devices);
            refresh.push_back(page.refresh_ms);
            click.push_back(page.click_ms);
            collect.push_back(page.collect_ms);
            ref_refresh.push_back(reference.refresh_ms);
            ref_click.push_back(reference.click_ms);
        }
        const double r = median_of(refresh), c = median_of(click), cc = median_of(collect);
        const double rr = median_of(ref_refresh), rc = median_of(ref_click);
        std::printf("%8d %9.2f %9.2f %7.2f %9.2f %9.2f %7.2f %16.2f\n", devices, r, rr, r / rr, c, rc, c / rc, cc);
        if (devices == 500) std::printf("  refresh at 500 < 30 ms: %s\n", r < 30 ? "meets target" : "below target");
        std::printf("  click at %d < 16 ms: %s\n", devices, c < 16 ? "meets target" : "below target");
    }
    return 0;
}
