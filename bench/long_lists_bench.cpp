// The two lists whose length comes from outside, at 5,000 rows, in UI-thread
// CPU time until they are shown and drawn:
// - LAN: the discover dialog's "接口发现" tab, a click on "获取设备" against
//   an endpoint on 127.0.0.1 answering 5,000 boards (the request itself runs
//   off the UI thread), and a second fetch, which replaces those rows;
// - log: the log page opened over a log folder of 5,000 daily files, and a
//   refresh once a new day's file has appeared.
// Each beside a plain QListView of the same rows (a QStringListModel) shown
// in a window of the same size in the same run. A run whose rows were not
// listed or not drawn ends the benchmark without a figure. Needs X (DISPLAY;
// the private Xvfb of bench/long_lists.sh), unless QT_QPA_PLATFORM names
// another platform.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench_report.h"
#include "dialogs/common/dialog_stack.h"
#include "dialogs/connection/discover/discover_dialog.h"
#include "http_test_server.h"
#include "pages/log/log_page.h"
#include "state/app_state.h"
#include "state/run_job.h"
#include "store/app_log.h"
#include "test_env.h"

namespace {

using bench::settle;
using bench::thread_cpu_ms;

constexpr int kRows = 5000;
constexpr int kRuns = 5;
constexpr double kTargetMs = 500;

[[noreturn]] void no_figure(const std::string& why) {
    std::printf("no figure: %s\n", why.c_str());
    std::fflush(stdout);
    std::exit(1);
}

// Settles until `done`, sleeping between the rounds; no figure after 60 s.
template <class Done>
void settle_until(const Done& done, const char* what) {
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(50);
    settle();
    while (!done()) {
        if (clock.elapsed() > 60000) no_figure(std::string(what) + " did not happen");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        settle();
    }
}

// Counts the paints of the viewports of the list views named `id`.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QString id) : id_(std::move(id)) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int paints() const { return paints_; }
    void reset() { paints_ = 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->parent() != nullptr && watched->parent()->objectName() == id_) {
            ++paints_;
        }
        return false;
    }

private:
    QString id_;
    int paints_ = 0;
};

struct Window {
    QWidget widget;
    QVBoxLayout* layout = new QVBoxLayout(&widget);

    Window() {
        widget.resize(1280, 800);
        widget.show();
        settle();
    }
};

// ---- LAN ----

std::string address_of(int board) {
    return "10.1." + std::to_string(board / 250) + "." + std::to_string(board % 250 + 1);
}

std::string boards_json(int count) {
    std::string json = "[";
    for (int board = 0; board < count; ++board) {
        if (board > 0) json += ",";
        json += R"({"title": "Board )" + std::to_string(board) + R"(", "ip": ")" + address_of(board) + "\"}";
    }
    return json + "]";
}

struct Pair {
    double first = 0;
    double second = 0;
};

template <class T>
T* child(QWidget* root, const char* id) {
    T* found = root->findChild<T*>(QString::fromLatin1(id));
    if (found == nullptr) no_figure(std::string("no ") + id);
    return found;
}

// One fetch by the button until the list holds every row and is drawn.
double fetch_once(QDialog* dialog, PaintCounter& paints) {
    auto* fetch = child<QPushButton>(dialog, "discover-api-fetch");
    paints.reset();
    const double start = thread_cpu_ms();
    fetch->click();
    settle_until(
        [&] {
            auto* list = dialog->findChild<QListView*>(QStringLiteral("discover-api-list"));
            if (fetch->isEnabled() && list == nullptr) no_figure("the fetch listed nothing");
            return fetch->isEnabled() && list != nullptr && list->isVisible() && list->model()->rowCount() == kRows &&
                   paints.paints() > 0;
        },
        "the LAN list's frame");
    return thread_cpu_ms() - start;
}

Pair measure_lan(const std::string& body) {
    tarvintel_test::PrivateHome home;
    tarvintel_test::HttpTestServer server([&](const tarvintel_test::HttpTestRequest&) {
        return tarvintel_test::HttpTestServer::response(200, "OK", body);
    });
    tarvintel_ui::AppState state;
    state.data_dir = home.data_dir();
    Window window;
    tarvintel_ui::dialogs::DiscoverDialog::open(&window.widget, state);
    QDialog* dialog = tarvintel_ui::dialogs::top_dialog(&window.widget);
    if (dialog == nullptr) no_figure("the discover dialog did not open");
    child<QTabBar>(dialog, "discover-tabs")->setCurrentIndex(1);
    child<QLineEdit>(dialog, "discover-api-url")->setText(QString::fromStdString(server.url("/index/ip")));
    settle();
    PaintCounter paints(QStringLiteral("discover-api-list"));
    Pair figures;
    figures.first = fetch_once(dialog, paints);
    figures.second = fetch_once(dialog, paints);
    dialog->close();
    settle();
    state.wait_for_saves();
    return figures;
}

// ---- log ----

std::string log_name(int day) { return "tarvintel_" + std::to_string(20000000 + day) + ".log"; }

void write_logs(int count) {
    const std::filesystem::path dir = tarvintel_core::log_dir();
    std::filesystem::create_directories(dir);
    for (int day = 0; day < count; ++day) tarvintel_test::write_file(dir / log_name(day), "a line\n");
}

void wait_until_drawn(const QListView* list, int rows, const PaintCounter& paints, const char* what) {
    if (list == nullptr) no_figure(std::string(what) + ": no list");
    settle_until([&] { return list->model()->rowCount() == rows && paints.paints() > 0; }, what);
}

// Opening the page as the window does (built, then reloaded) until drawn;
// then a refresh that finds one file more.
Pair measure_log() {
    tarvintel_test::PrivateHome home;
    write_logs(kRows);
    Window window;
    PaintCounter paints(QStringLiteral("log-file-list"));
    Pair figures;
    const double start = thread_cpu_ms();
    auto* page = new tarvintel_ui::pages::log::LogPage(&window.widget);
    page->reload();
    window.layout->addWidget(page);
    wait_until_drawn(page->findChild<QListView*>(QStringLiteral("log-file-list")), kRows, paints, "log page");
    figures.first = thread_cpu_ms() - start;

    tarvintel_test::write_file(tarvintel_core::log_dir() / log_name(kRows), "a line\n");
    paints.reset();
    const double refresh = thread_cpu_ms();
    child<QPushButton>(page, "log-refresh")->click();
    wait_until_drawn(page->findChild<QListView*>(QStringLiteral("log-file-list")), kRows + 1, paints, "log refresh");
    figures.second = thread_cpu_ms() - refresh;
    return figures;
}

// ---- the reference ----

QStringList lan_rows() {
    QStringList rows;
    for (int board = 0; board < kRows; ++board) {
        rows << QStringLiteral("Board %1\n%2").arg(board).arg(QString::fromStdString(address_of(board)));
    }
    return rows;
}

QStringList log_rows(int count) {
    QStringList rows;
    for (int day = 0; day < count; ++day) rows << QString::fromStdString(log_name(day));
    return rows;
}

// A plain list of `rows` made, shown and drawn; then given `next` and drawn.
Pair measure_reference(const QStringList& rows, const QStringList& next) {
    Window window;
    PaintCounter paints(QStringLiteral("reference"));
    Pair figures;
    const double start = thread_cpu_ms();
    auto* list = new QListView;
    list->setObjectName(QStringLiteral("reference"));
    auto* model = new QStringListModel(rows, list);
    list->setModel(model);
    window.layout->addWidget(list);
    wait_until_drawn(list, static_cast<int>(rows.size()), paints, "reference");
    figures.first = thread_cpu_ms() - start;
    paints.reset();
    const double again = thread_cpu_ms();
    model->setStringList(next);
    wait_until_drawn(list, static_cast<int>(next.size()), paints, "reference again");
    figures.second = thread_cpu_ms() - again;
    return figures;
}

using bench::load_average;
using bench::median_of;
using bench::verdict;

struct Line {
    const char* what;
    int rows;
    std::vector<double> ours;
    std::vector<double> reference;
};

void print(const Line& line) {
    const double ours = median_of(line.ours), reference = median_of(line.reference);
    std::printf("%-32s %6d %9.2f %10.2f %7.2f   within %.0f ms: %s\n", line.what, line.rows, ours, reference,
                ours / reference, kTargetMs, verdict(ours < kTargetMs));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            std::printf("no figure: this benchmark draws on X; run bench/long_lists.sh (a private Xvfb)\n");
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    std::printf("on %s, load average %s\n", qPrintable(QGuiApplication::platformName()), load_average().c_str());
    std::printf(
        "UI-thread CPU in ms until shown and drawn, medians of %d runs; the reference is a plain QListView\n"
        "of the same rows, shown in the same run\n",
        kRuns);
    std::printf("%-32s %6s %9s %10s %7s\n", "", "rows", "ours", "reference", "ratio");

    const std::string body = boards_json(kRows);
    const QStringList lan = lan_rows();
    const QStringList logs = log_rows(kRows);
    const QStringList more_logs = log_rows(kRows + 1);
    Line fetch{"LAN list, fetched", kRows, {}, {}};
    Line refetch{"LAN list, fetched again", kRows, {}, {}};
    Line open{"log page opened", kRows, {}, {}};
    Line refresh{"log page refreshed, a file more", kRows + 1, {}, {}};
    for (int run = 0; run < kRuns; ++run) {
        const Pair lan_figures = measure_lan(body);
        const Pair lan_reference = measure_reference(lan, lan);
        const Pair log_figures = measure_log();
        const Pair log_reference = measure_reference(logs, more_logs);
        fetch.ours.push_back(lan_figures.first);
        refetch.ours.push_back(lan_figures.second);
        fetch.reference.push_back(lan_reference.first);
        refetch.reference.push_back(lan_reference.second);
        open.ours.push_back(log_figures.first);
        refresh.ours.push_back(log_figures.second);
        open.reference.push_back(log_reference.first);
        refresh.reference.push_back(log_reference.second);
    }
    for (const Line* line : {&fetch, &refetch, &open, &refresh}) print(*line);
    std::printf("load average at the end %s\n", load_average().c_str());
    return 0;
}
