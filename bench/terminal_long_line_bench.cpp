// A shell printing one line of 10 MB, ended or still being written. Figures:
// what the reader thread spends taking the line in, and what the UI thread
// spends on the first poll of the tab once the line is there (taking the
// lines, filling the rows, painting the output area), beside the same poll of
// a tab holding one short line. Target: that poll, paint included, within
// 100 ms. Then the line still growing, with a poll after every 256 KiB: the
// slowest poll, and the reader's time for the first and the last megabyte
// (equal when taking a piece in costs only the piece). Last, a tab holding
// its most lines, each at the cap: its first poll, then polls while ten more
// lines come before each, taking only the new lines as the page does beside
// taking every held line again.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "pages/terminal/output_model.h"
#include "pages/terminal/output_view.h"
#include "pages/terminal/terminal_tab.h"
#include "terminal/buffer.h"

namespace {

using tarvintel_core::TerminalBuffer;
using tarvintel_ui::pages::terminal::OutputModel;
using tarvintel_ui::pages::terminal::OutputSnapshot;
using tarvintel_ui::pages::terminal::OutputView;
using tarvintel_ui::pages::terminal::snapshot_of;

constexpr size_t kChunk = 4096;
constexpr size_t kTenMegabytes = 10'000'000;
constexpr size_t kMegabyte = 1'000'000;
constexpr size_t kPollEvery = 256 * 1024;
constexpr size_t kLongLine = 40'000;
constexpr double kTargetMs = 100.0;
constexpr int kRuns = 9;

double elapsed_ms(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Feeds `bytes` of "a" as the reader thread does, 4096 at a time.
void feed(TerminalBuffer& buffer, size_t bytes) {
    const std::string chunk(kChunk, 'a');
    for (size_t at = 0; at < bytes; at += kChunk) buffer.push_bytes(std::string_view(chunk).substr(0, bytes - at));
}

TerminalBuffer buffer_with_line(size_t bytes, bool ended) {
    TerminalBuffer buffer;
    feed(buffer, bytes);
    if (ended) buffer.push_bytes("\n");
    return buffer;
}

OutputSnapshot snapshot_of(const TerminalBuffer& buffer) {
    OutputSnapshot snapshot;
    snapshot.lines = buffer.lines();
    snapshot.partial_line = buffer.partial_line();
    return snapshot;
}

// One poll as the page makes it: the tab's lines taken, the rows updated,
// the output area painted.
void poll_and_paint(const TerminalBuffer& buffer, OutputModel& model, OutputView& view) {
    static const int tab = 0;
    model.show(&tab, snapshot_of(buffer));
    view.request_scroll_to_bottom();
    QPixmap frame = view.grab();
    benchmark::DoNotOptimize(frame);
}

// The first poll of a view that has not shown the tab yet (as after
// switching back to it), median of kRuns.
double first_poll_ms(const TerminalBuffer& buffer) {
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        OutputModel model;
        OutputView view(&model);
        view.resize(800, 600);
        QElapsedTimer timer;
        timer.start();
        poll_and_paint(buffer, model, view);
        runs.push_back(elapsed_ms(timer));
    }
    return median(runs);
}

const char* verdict(double ms) { return ms <= kTargetMs ? "meets target" : "below target"; }

void report_first_polls() {
    const double reference = first_poll_ms(buffer_with_line(100, true));
    for (const bool ended : {true, false}) {
        QElapsedTimer timer;
        timer.start();
        const TerminalBuffer buffer = buffer_with_line(kTenMegabytes, ended);
        const double reader_ms = elapsed_ms(timer);
        const double poll_ms = first_poll_ms(buffer);
        std::printf(
            "10 MB %s: reader %.1f ms; first poll with its paint, median of %d: %.2f ms (one line of 100 bytes: "
            "%.2f ms; target <= %.0f ms): %s\n",
            ended ? "line" : "partial line", reader_ms, kRuns, poll_ms, reference, kTargetMs, verdict(poll_ms));
    }
}

// Median of kRuns polls of a view showing `buffer`, ten more long lines
// coming before each; with `only_new`, a poll takes only the lines after the
// rows, as the page does.
double steady_poll_ms(TerminalBuffer& buffer, uint64_t& total_lines, bool only_new) {
    static const int tab = 0;
    const std::string line = std::string(kLongLine, 'a') + "\n";
    OutputModel model;
    OutputView view(&model);
    view.resize(800, 600);
    model.show(&tab, snapshot_of(buffer, total_lines, 0));
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        for (int j = 0; j < 10; ++j) total_lines += buffer.push_bytes(line).size();
        QElapsedTimer timer;
        timer.start();
        model.show(&tab, snapshot_of(buffer, total_lines, 0, only_new ? model.position_for(&tab) : std::nullopt));
        view.request_scroll_to_bottom();
        QPixmap frame = view.grab();
        benchmark::DoNotOptimize(frame);
        runs.push_back(elapsed_ms(timer));
    }
    return median(runs);
}

// A flood of long lines: every line held at the cap, as many as the tab holds.
void report_full_ring_of_long_lines() {
    TerminalBuffer buffer;
    uint64_t total_lines = 0;
    const std::string line = std::string(kLongLine, 'a') + "\n";
    for (size_t i = 0; i < TerminalBuffer::kDefaultMaxLines; ++i) total_lines += buffer.push_bytes(line).size();
    const double poll_ms = first_poll_ms(buffer);
    std::printf("%zu lines of %zu bytes: first poll with its paint, median of %d: %.2f ms (target <= %.0f ms): %s\n",
                TerminalBuffer::kDefaultMaxLines, kLongLine, kRuns, poll_ms, kTargetMs, verdict(poll_ms));
    const double steady_ms = steady_poll_ms(buffer, total_lines, true);
    const double every_line_ms = steady_poll_ms(buffer, total_lines, false);
    std::printf(
        "  then ten more before each poll, median of %d: %.2f ms taking the new lines (every held line again: %.2f "
        "ms; target <= %.0f ms): %s\n",
        kRuns, steady_ms, every_line_ms, kTargetMs, verdict(steady_ms));
}

void report_growing_partial_line() {
    TerminalBuffer buffer;
    OutputModel model;
    OutputView view(&model);
    view.resize(800, 600);
    double slowest_poll = 0.0, first_megabyte = 0.0, last_megabyte = 0.0;
    for (size_t fed = 0; fed < kTenMegabytes; fed += kPollEvery) {
        QElapsedTimer timer;
        timer.start();
        feed(buffer, std::min(kPollEvery, kTenMegabytes - fed));
        const double feed_ms = elapsed_ms(timer);
        if (fed < kMegabyte) first_megabyte += feed_ms;
        if (fed >= kTenMegabytes - kMegabyte) last_megabyte += feed_ms;
        timer.restart();
        poll_and_paint(buffer, model, view);
        slowest_poll = std::max(slowest_poll, elapsed_ms(timer));
    }
    std::printf(
        "10 MB partial line growing, a poll every 256 KiB: slowest poll %.2f ms (target <= %.0f ms): %s; reader's "
        "first MB %.2f ms, last MB %.2f ms\n",
        slowest_poll, kTargetMs, verdict(slowest_poll), first_megabyte, last_megabyte);
}

void BM_ReaderTakesTenMegabyteLine(benchmark::State& state) {
    for (auto _ : state) {
        TerminalBuffer buffer = buffer_with_line(kTenMegabytes, true);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_ReaderTakesTenMegabyteLine)->Unit(benchmark::kMillisecond);

void BM_PaintTenMegabyteLine(benchmark::State& state) {
    const TerminalBuffer buffer = buffer_with_line(kTenMegabytes, state.range(0) != 0);
    OutputModel model;
    OutputView view(&model);
    view.resize(800, 600);
    poll_and_paint(buffer, model, view);
    for (auto _ : state) {
        QPixmap frame = view.grab();
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_PaintTenMegabyteLine)->ArgName("ended")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    report_first_polls();
    report_growing_partial_line();
    report_full_ring_of_long_lines();
    return 0;
}
