// The devices page's list at rack scale, in UI-thread CPU time: a refresh
// result merged and the list drawn, and a selection click, at 10 to 2000
// devices, each beside a plain QListWidget of the same rows drawn the same
// way. The page's own reaction to the change (preview panel, jobs) counts.
#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "adb/device_list.h"
#include "pages/devices/devices_page.h"
#include "state/app_state.h"

namespace {

double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void draw(QWidget& widget) {
    QImage frame(widget.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    widget.render(&painter);
}

std::vector<tarvintel_core::AdbDeviceEntry> listing(int devices) {
    std::string text = "List of devices attached\n";
    for (int i = 0; i < devices; ++i) {
        text += "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250) +
                ":5555 device product:box model:TV_Box transport_id:" + std::to_string(i + 1) + "\n";
    }
    return tarvintel_core::parse_device_list(text);
}

struct Figures {
    double refresh_ms = 0;
    double click_ms = 0;
};

Figures measure_page(int devices, const std::filesystem::path& data_dir) {
    tarvintel_ui::AppState state;
    state.adb_path = "/nonexistent/adb";
    state.data_dir = data_dir;
    tarvintel_ui::pages::devices::DevicesPage page(state);
    page.findChild<QTimer*>(QStringLiteral("devices-watch"))->stop();
    page.resize(1200, 800);
    page.show();
    QWidget& list = *page.findChild<QWidget*>(QStringLiteral("devices-list"));
    draw(list);
    const auto entries = listing(devices);
    Figures figures;
    const double start = thread_cpu_ms();
    state.apply_device_scan(entries);
    state.notify();
    draw(list);
    figures.refresh_ms = thread_cpu_ms() - start;
    const double click = thread_cpu_ms();
    page.on_row_clicked(entries[static_cast<size_t>(devices / 2)].serial);
    draw(list);
    figures.click_ms = thread_cpu_ms() - click;
    state.wait_for_saves();
    return figures;
}

Figures measure_reference(int devices) {
    const auto entries = listing(devices);
    QListWidget list;
    list.resize(264, 800);
    list.show();
    draw(list);
    Figures figures;
    const double start = thread_cpu_ms();
    for (const auto& entry : entries) {
        list.addItem(QString::fromStdString(entry.model.value_or(entry.serial)) + QStringLiteral("\n") +
                     QString::fromStdString(entry.serial) + QStringLiteral(" · 已连接"));
    }
    draw(list);
    figures.refresh_ms = thread_cpu_ms() - start;
    const double click = thread_cpu_ms();
    list.setCurrentRow(devices / 2);
    draw(list);
    figures.click_ms = thread_cpu_ms() - click;
    return figures;
}

// A listing of `devices` merged into as many stored records, and the UI
// thread's share of saving them.
void measure_merge_and_save(int devices, const std::filesystem::path& data_dir) {
    const auto entries = listing(devices);
    tarvintel_ui::AppState state;
    state.data_dir = data_dir;
    state.apply_device_scan(entries);
    std::vector<tarvintel_core::Device> records = state.devices;
    const double merge = thread_cpu_ms();
    tarvintel_ui::merge_device_entries(records, entries);
    const double merged = thread_cpu_ms() - merge;
    const double save = thread_cpu_ms();
    state.save_history();
    const double saved = thread_cpu_ms() - save;
    state.wait_for_saves();
    std::printf("%8d  merge %8.2f ms (%.2f us per device)  save on the UI thread %6.2f ms\n", devices, merged,
                merged * 1e3 / devices, saved);
}

double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::filesystem::path data_dir = std::filesystem::temp_directory_path() / "device_list_bench";
    std::filesystem::create_directories(data_dir);
    std::printf("%8s %14s %14s %8s %12s %12s %8s\n", "devices", "refresh ms", "reference ms", "ratio", "click ms",
                "reference ms", "ratio");
    for (int devices : {10, 100, 500, 2000}) {
        std::vector<double> refresh, click, ref_refresh, ref_click;
        for (int run = 0; run < 5; ++run) {
            const Figures page = measure_page(devices, data_dir);
            const Figures reference = measure_reference(devices);
            refresh.push_back(page.refresh_ms);
            click.push_back(page.click_ms);
            ref_refresh.push_back(reference.refresh_ms);
            ref_click.push_back(reference.click_ms);
        }
        const double r = median_of(refresh), c = median_of(click);
        const double rr = median_of(ref_refresh), rc = median_of(ref_click);
        std::printf("%8d %14.2f %14.2f %8.2f %12.2f %12.2f %8.2f\n", devices, r, rr, r / rr, c, rc, c / rc);
        if (devices == 500) std::printf("  refresh to drawn at 500 < 100 ms: %s\n", r < 100 ? "meets target" : "below target");
        if (devices == 2000) std::printf("  selection click at 2000 < 16 ms: %s\n", c < 16 ? "meets target" : "below target");
    }
    for (int devices : {2000, 10000}) measure_merge_and_save(devices, data_dir);
    std::filesystem::remove_all(data_dir);
    return 0;
}
