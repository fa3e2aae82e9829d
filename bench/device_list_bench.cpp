// The devices page at rack scale, in UI-thread CPU time, through the whole
// window as the program opens it, on X, over a stand-in adb that lists 10 to
// 2000 TV boxes and answers each at once with a 1920×1080 picture, its
// properties and its figures:
// - refresh: a click on "刷新" until the result is merged, every page has
//   reacted and the window is drawn (a listing of the same devices again);
// - click: a click on another online row until the page has reacted and the
//   window is drawn (the reaction), and until everything the click collects
//   (picture, facts, figures) has come back and been drawn too.
// Each beside plain widgets doing the same: a QListWidget of the same rows,
// and for the collection a panel of QLabels given the same picture and texts.
// A run whose click selected nothing or whose picture, facts or figures were
// not drawn ends the benchmark without a figure. Needs X (DISPLAY; the
// private Xvfb of bench/device_list.sh), unless QT_QPA_PLATFORM names another
// platform.
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "components/elided_label.h"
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

double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs the event loop until the background jobs have ended and their results
// and the frame they ask for have been handled. The UI thread sleeps until
// something arrives, as in the program's own event loop, so its CPU time
// counts only the work and not the waiting (polling for the jobs' end every
// few milliseconds would add CPU time that grows with the machine's load).
void settle() {
    QTimer wake;  // a job that posts nothing still ends the wait
    wake.start(100);
    while (tarvintel_ui::job_pool().activeThreadCount() > 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

[[noreturn]] void no_figure(int devices, const std::string& why) {
    std::printf("no figure at %d devices: %s\n", devices, why.c_str());
    std::fflush(stdout);
    std::exit(1);
}

std::string serial_of(int i) { return "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250) + ":5555"; }

std::string listing(int devices) {
    std::string text = "List of devices attached\n";
    for (int i = 0; i < devices; ++i) {
        text += serial_of(i) + " device product:box model:TV_Box transport_id:" + std::to_string(i + 1) + "\n";
    }
    return text;
}

// What every device shows once collected.
const QString kModel = QStringLiteral("TV Box 4K");
const QString kBattery = QStringLiteral("80%");

QImage screen_picture() {
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] = qRgb(x / 8 % 256, y / 5 % 256, (x + y) / 12 % 256);
    }
    return image;
}

// The stand-in's answers: the listing, and for any device its picture, its
// properties and a sample of memory, temperature and battery.
void answer_devices(tarvintel_test::FakeAdb& fake, int devices, const std::string& png) {
    fake.on({"devices", "-l"}, tarvintel_test::out(listing(devices)));
    fake.on({"-s", "*", "exec-out", "screencap", "-p"}, {{"stdout_file", png}});
    fake.on({"-s", "*", "shell", "getprop"},
            tarvintel_test::out("[ro.product.model]: [" + kModel.toStdString() +
                                "]\n[ro.build.version.release]: [12]\n[ro.build.version.sdk]: [31]\n"));
    const std::string meminfo = "MemTotal: 2000000 kB\nMemFree: 500000 kB\nMemAvailable: 800000 kB\n";
    fake.on({"-s", "*", "shell", "cat /proc/meminfo"}, tarvintel_test::out(meminfo));
    const std::pair<std::string, int> memory{meminfo, 0};
    const std::pair<std::string, int> zone0{"41500\n", 0};
    const std::pair<std::string, int> missing{"", 1};
    const std::pair<std::string, int> battery{"  level: 80\n  scale: 100\n", 0};
    using tarvintel_test::sample_answer;
    fake.on({"-s", "*", "shell", "*thermal_zone1*dumpsys battery*"},
            sample_answer({memory, zone0, missing, missing, battery}));
    fake.on({"-s", "*", "shell", "*thermal_zone1*"}, sample_answer({memory, zone0, missing, missing}));
    fake.on({"-s", "*", "shell", "*dumpsys battery*"}, sample_answer({memory, zone0, battery}));
    fake.on({"-s", "*", "shell", "*/proc/meminfo*"}, sample_answer({memory, zone0}));
    fake.otherwise(tarvintel_test::out(""));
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

Figures measure_window(int devices, const std::string& png) {
    tarvintel_test::PrivateHome home;
    tarvintel_test::FakeAdb fake;
    answer_devices(fake, devices, png);
    tarvintel_test::ScopedEnv adb_env("TARVINTEL_ADB", fake.path());
    auto window = tarvintel_ui::shell::open_main_window();
    tarvintel_ui::AppState& state = window->shell().state();
    // The start-up refresh and the collection of the device it selects.
    while (state.connected.size() != static_cast<size_t>(devices)) settle();
    settle();
    auto* refresh = child<QPushButton>(*window, "devices-refresh");
    auto* list = child<QListView>(*window, "devices-list");

    Figures figures;
    const double start = thread_cpu_ms();
    refresh->click();
    while (state.refreshing) settle();
    settle();
    figures.refresh_ms = thread_cpu_ms() - start;

    const std::string target = serial_of(devices / 2);
    const double click = click_row(*list, target, devices);
    draw_frame(*window);
    figures.click_ms = thread_cpu_ms() - click;
    settle();
    figures.collect_ms = thread_cpu_ms() - click;
    if (const auto missing = missing_work(*window, state, target)) no_figure(devices, *missing);
    state.wait_for_saves();
    return figures;
}

// The plain counterpart: the rows in a QListWidget beside a panel of
// QLabels for the picture, eight facts and three figures.
struct Reference {
    QWidget window;
    QListWidget* list = new QListWidget;
    QLabel* picture = new QLabel;
    std::vector<QLabel*> texts;

    Reference() {
        auto* row = new QHBoxLayout(&window);
        list->setFixedWidth(264);
        row->addWidget(list);
        auto* panel = new QVBoxLayout;
        picture->setMinimumSize(400, 300);
        picture->setScaledContents(true);
        panel->addWidget(picture, 1);
        for (int i = 0; i < 11; ++i) {
            texts.push_back(new QLabel(QStringLiteral("—")));
            panel->addWidget(texts.back());
        }
        row->addLayout(panel, 1);
        window.resize(1280, 800);
        window.show();
    }
};

Figures measure_reference(int devices, const QImage& image) {
    Reference reference;
    settle();
    Figures figures;
    const double start = thread_cpu_ms();
    reference.list->clear();
    for (int i = 0; i < devices; ++i) {
        reference.list->addItem(QStringLiteral("TV Box\n") + QString::fromStdString(serial_of(i)) +
                                QStringLiteral(" · 已连接"));
    }
    settle();
    figures.refresh_ms = thread_cpu_ms() - start;
    const double click = thread_cpu_ms();
    reference.list->setCurrentRow(devices / 2);
    settle();
    figures.click_ms = thread_cpu_ms() - click;
    reference.picture->setPixmap(QPixmap::fromImage(image));
    for (QLabel* text : reference.texts) text->setText(kModel);
    settle();
    figures.collect_ms = thread_cpu_ms() - click;
    return figures;
}

double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string load_average() {
    double one = 0, five = 0, fifteen = 0;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf %lf %lf", &one, &five, &fifteen) != 3) one = five = fifteen = 0;
        std::fclose(file);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
    return text;
}

const char* verdict(bool met) { return met ? "meets target" : "below target"; }

}  // namespace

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
    const QImage picture = screen_picture();
    const std::string png = (dir / "screen.png").string();
    if (!picture.save(QString::fromStdString(png), "PNG")) no_figure(0, "cannot write the picture");

    std::printf("on %s, load average %s\n", qPrintable(QGuiApplication::platformName()), load_average().c_str());
    std::printf(
        "UI-thread CPU in ms, medians of 5 runs; the references are a QListWidget of the same rows and a\n"
        "panel of QLabels given the same picture and texts\n");
    std::printf("%8s %9s %9s %7s %9s %9s %7s %16s %9s\n", "devices", "refresh", "reference", "ratio", "click",
                "reference", "ratio", "click+collected", "reference");
    // Device counts may be named on the command line, e.g. for a profiler.
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {10, 100, 500, 2000};
    for (int devices : counts) {
        std::vector<double> refresh, click, collect, ref_refresh, ref_click, ref_collect;
        for (int run = 0; run < 5; ++run) {
            const Figures page = measure_window(devices, png);
            const Figures reference = measure_reference(devices, picture);
            refresh.push_back(page.refresh_ms);
            click.push_back(page.click_ms);
            collect.push_back(page.collect_ms);
            ref_refresh.push_back(reference.refresh_ms);
            ref_click.push_back(reference.click_ms);
            ref_collect.push_back(reference.collect_ms);
        }
        const double r = median_of(refresh), c = median_of(click), cc = median_of(collect);
        const double rr = median_of(ref_refresh), rc = median_of(ref_click), rcc = median_of(ref_collect);
        std::printf("%8d %9.2f %9.2f %7.2f %9.2f %9.2f %7.2f %16.2f %9.2f\n", devices, r, rr, r / rr, c, rc, c / rc, cc,
                    rcc);
        if (devices == 500) std::printf("  refresh at 500 < 30 ms: %s\n", verdict(r < 30));
        std::printf("  click at %d < 16 ms: %s\n", devices, verdict(c < 16));
        std::printf("  click and all it collects at %d < 16 ms: %s\n", devices, verdict(cc < 16));
    }
    std::printf("load average at the end %s\n", load_average().c_str());
    return 0;
}
