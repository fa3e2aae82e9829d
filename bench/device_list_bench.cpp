// The devices page at rack scale, in UI-thread CPU time, through the whole
// window as the program opens it, on X, over a stand-in adb that lists 10 to
// 2000 TV boxes and answers each at once as a real box would (a 1920×1080
// picture, its properties, its figures, and the files, apps and processes
// that the pages following the selection read; device_list_answers.h):
// - refresh: a click on "刷新" until the result is merged, every page has
//   reacted and the window is drawn (a listing of the same devices again);
// - click: a click on another online row until the page has reacted and the
//   window is drawn (the reaction), and until everything the click collects
//   has come back and been drawn too.
// Each beside plain widgets doing the same work in the same run: a
// QListWidget of the same rows, whose new current row starts the same adb
// calls the program's click made, through QProcess against the same
// stand-in, decodes their outputs on a worker thread and shows them in
// QLabels (device_list_reference.h). The order of the two alternates from
// run to run. A run whose click selected nothing, whose picture, facts or
// figures were not drawn, or that asked nothing for the following pages ends
// the benchmark without a figure. Needs X (DISPLAY; the private Xvfb of
// bench/device_list.sh), unless QT_QPA_PLATFORM names another platform.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench_report.h"
#include "components/elided_label.h"
#include "device_list_answers.h"
#include "device_list_reference.h"
#include "fake_adb_scenario.h"
#include "pages/devices/device_list_model.h"
#include "pages/devices/screen_image.h"
#include "shell/app_shell.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "state/app_state.h"
#include "state/run_job.h"
#include "test_env.h"

namespace {

using bench::settle;
using bench::thread_cpu_ms;

[[noreturn]] void no_figure(int devices, const std::string& why) {
    std::printf("no figure at %d devices: %s\n", devices, why.c_str());
    std::fflush(stdout);
    std::exit(1);
}

using device_list_bench::kBattery;
using device_list_bench::kModel;
using device_list_bench::Rule;
using device_list_bench::serial_of;
using Calls = std::vector<std::vector<std::string>>;

QImage screen_picture() {
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] = qRgb(x / 8 % 256, y / 5 % 256, (x + y) / 12 % 256);
    }
    return image;
}

struct Figures {
    double refresh_ms = 0;
    double click_ms = 0;    // the reaction: the click handled and its frame drawn
    double collect_ms = 0;  // the reaction and the collection's results, drawn
};

// Draws the frame the window has asked for, and nothing queued besides.
void draw_frame(QWidget& window) { QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest); }

// Brings the row of `serial` to the middle of the list and clicks its main
// area; returns the UI thread's CPU time just before the click. The row's
// rectangle is read once the scrolling has settled, and must lie inside the
// list, or the click would land on another widget.
double click_row(QListView& list, const std::string& serial, int devices) {
    QAbstractItemModel* model = list.model();
    const QModelIndexList found =
        model->match(model->index(0, 0), tarvintel_ui::pages::devices::DeviceListModel::IdRole,
                     QString::fromStdString("device-row:" + serial), 1, Qt::MatchExactly);
    if (found.isEmpty()) no_figure(devices, "no row for " + serial);
    list.scrollTo(found.first(), QAbstractItemView::PositionAtCenter);
    settle();
    const QRect rect = list.visualRect(found.first());
    if (!list.viewport()->rect().contains(rect)) no_figure(devices, "the row of " + serial + " is not in view");
    const double before = thread_cpu_ms();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 20, rect.center().y()));
    return before;
}

template <class T>
T* child(QWidget& window, const char* id) {
    return window.findChild<T*>(QString::fromLatin1(id));
}

// What of the click's work is not on screen, if anything.
std::optional<std::string> missing_work(QWidget& window, const tarvintel_ui::AppState& state,
                                        const std::string& target) {
    using tarvintel_ui::components::ElidedLabel;
    if (state.active_serial != target) return "the click did not select " + target;
    auto* image = child<tarvintel_ui::pages::devices::ScreenImage>(window, "preview-image");
    if (image == nullptr || image->image().isNull() || !image->isVisible()) return "the picture is not shown";
    QWidget* model_cell = child<QWidget>(window, "preview-info:model");
    auto* model = model_cell ? model_cell->findChild<ElidedLabel*>(QStringLiteral("info-value")) : nullptr;
    if (model == nullptr || !model->isVisible() || model->full_text() != kModel) return "the facts are not shown";
    QWidget* battery_pill = child<QWidget>(window, "preview-figure:battery");
    auto* battery = battery_pill ? battery_pill->findChild<QLabel*>(QStringLiteral("figure-text")) : nullptr;
    if (battery == nullptr || !battery->isVisible() || battery->text() != kBattery) return "the figures are not shown";
    return std::nullopt;
}

// Whether the click asked for what the pages following the selection read:
// its files, apps and processes.
std::optional<std::string> missing_pages(const Calls& calls) {
    const auto asked = [&calls](const std::string& word) {
        return std::any_of(calls.begin(), calls.end(), [&word](const std::vector<std::string>& call) {
            return std::any_of(call.begin(), call.end(),
                               [&word](const std::string& arg) { return arg.find(word) != std::string::npos; });
        });
    };
    for (const char* word : {"ls", "pm list packages", "ps"}) {
        if (!asked(word)) return "the click asked nothing like \"" + std::string(word) + "\"";
    }
    return std::nullopt;
}

struct WindowRun {
    Figures figures;
    Calls click_calls;  // what the click ran, in the order the stand-in took them
};

WindowRun measure_window(int devices, const std::vector<Rule>& rules) {
    tarvintel_test::PrivateHome home;
    tarvintel_test::FakeAdb fake;
    device_list_bench::answer_devices(fake, rules);
    tarvintel_test::ScopedEnv adb_env("TARVINTEL_ADB", fake.path());
    auto window = tarvintel_ui::shell::open_main_window();
    tarvintel_ui::AppState& state = window->shell().state();
    // The start-up refresh and the collection of the device it selects.
    while (state.connected.size() != static_cast<size_t>(devices)) settle();
    settle();
    auto* refresh = child<QPushButton>(*window, "devices-refresh");
    auto* list = child<QListView>(*window, "devices-list");

    WindowRun run;
    const double start = thread_cpu_ms();
    refresh->click();
    while (state.refreshing) settle();
    settle();
    run.figures.refresh_ms = thread_cpu_ms() - start;

    const std::string target = serial_of(devices / 2);
    const size_t calls_before = fake.calls().size();
    const double click = click_row(*list, target, devices);
    draw_frame(*window);
    run.figures.click_ms = thread_cpu_ms() - click;
    settle();
    run.figures.collect_ms = thread_cpu_ms() - click;
    if (const auto missing = missing_work(*window, state, target)) no_figure(devices, *missing);
    const Calls calls = fake.calls();
    run.click_calls.assign(calls.begin() + static_cast<std::ptrdiff_t>(calls_before), calls.end());
    if (const auto missing = missing_pages(run.click_calls)) no_figure(devices, *missing);
    state.wait_for_saves();
    return run;
}

// The plain counterpart, over a stand-in with the same answers, doing the
// same calls for its new current row as the program did for its click.
Figures measure_reference(int devices, const std::vector<Rule>& rules, const Calls& calls) {
    tarvintel_test::FakeAdb fake;
    device_list_bench::answer_devices(fake, rules);
    device_list_bench::Reference reference(fake.path(), calls);
    QListWidget& list = *reference.list();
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
    figures.click_ms = thread_cpu_ms() - click;
    while (reference.pending() > 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle();
    figures.collect_ms = thread_cpu_ms() - click;
    return figures;
}

using bench::load_average;
using bench::median_of;
using bench::verdict;

}  // namespace

std::string joined(const std::vector<std::string>& call) {
    std::string text;
    for (const std::string& arg : call) text += (text.empty() ? "" : " ") + arg;
    return text;
}

// What the click ran, once: the reader sees what both sides do.
void print_click_calls(const std::vector<Rule>& rules, const Calls& calls) {
    const Calls empty = device_list_bench::unanswered(rules, calls);
    std::printf("the click runs %zu adb calls, %zu of them answered empty by the stand-in\n", calls.size(),
                empty.size());
    for (const auto& call : empty) std::printf("  answered empty: %s\n", joined(call).c_str());
}

constexpr int kRuns = 7;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            std::printf("no figure: this benchmark draws on X; run bench/device_list.sh (a private Xvfb)\n");
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    tarvintel_test::TempDir dir;
    const std::string png = (dir / "screen.png").string();
    if (!screen_picture().save(QString::fromStdString(png), "PNG")) no_figure(0, "cannot write the picture");

    std::printf("on %s, load average %s\n", qPrintable(QGuiApplication::platformName()), load_average().c_str());
    std::printf(
        "UI-thread CPU in ms, medians of %d runs, the program and its reference alternating; the references are a\n"
        "QListWidget of the same rows, whose new current row starts the program's adb calls through QProcess\n"
        "against the same stand-in and shows the outputs, decoded on a worker thread, in QLabels; the last\n"
        "ratio is the median of the runs' paired ratios\n",
        kRuns);
    std::printf("%8s %9s %9s %7s %9s %9s %7s %16s %9s %7s\n", "devices", "refresh", "reference", "ratio", "click",
                "reference", "ratio", "click+collected", "reference", "ratio");
    // Device counts may be named on the command line, e.g. for a profiler.
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {10, 100, 500, 2000};
    bool calls_shown = false;
    for (int devices : counts) {
        const std::vector<Rule> rules = device_list_bench::device_rules(devices, png);
        std::vector<double> refresh, click, collect, ref_refresh, ref_click, ref_collect, collect_ratio;
        Calls calls;  // of the program's last click: the reference repeats them
        for (int run = 0; run < kRuns; ++run) {
            const bool reference_first = run % 2 == 1;
            std::optional<Figures> reference;
            if (reference_first) reference = measure_reference(devices, rules, calls);
            const WindowRun page = measure_window(devices, rules);
            calls = page.click_calls;
            if (!reference_first) reference = measure_reference(devices, rules, calls);
            if (!calls_shown) {
                print_click_calls(rules, calls);
                calls_shown = true;
            }
            refresh.push_back(page.figures.refresh_ms);
            click.push_back(page.figures.click_ms);
            collect.push_back(page.figures.collect_ms);
            ref_refresh.push_back(reference->refresh_ms);
            ref_click.push_back(reference->click_ms);
            ref_collect.push_back(reference->collect_ms);
            collect_ratio.push_back(page.figures.collect_ms / reference->collect_ms);
        }
        const double r = median_of(refresh), c = median_of(click), cc = median_of(collect);
        const double rr = median_of(ref_refresh), rc = median_of(ref_click), rcc = median_of(ref_collect);
        const double paired = median_of(collect_ratio);
        std::printf("%8d %9.2f %9.2f %7.2f %9.2f %9.2f %7.2f %16.2f %9.2f %7.2f\n", devices, r, rr, r / rr, c, rc,
                    c / rc, cc, rcc, paired);
        if (devices == 500) std::printf("  refresh at 500 < 30 ms: %s\n", verdict(r < 30));
        std::printf("  click at %d < 16 ms: %s\n", devices, verdict(c < 16));
        std::printf("  click and all it collects at %d <= 16 ms: %s\n", devices, verdict(cc <= 16));
        std::printf("  click and all it collects at %d <= 1.2x the reference (median of the paired ratios): %s\n",
                    devices, verdict(paired <= 1.2));
    }
    std::printf("load average at the end %s\n", load_average().c_str());
    return 0;
}
