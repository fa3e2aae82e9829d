// Cost of one output poll of a terminal tab whose 5000-line ring is full
// while 50 new lines arrive per poll, and of painting the output area then.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <string>

#include "pages/terminal/output_model.h"
#include "pages/terminal/output_view.h"
#include "pages/terminal/terminal_tab.h"

namespace {

using tarvintel_ui::pages::terminal::OutputModel;
using tarvintel_ui::pages::terminal::OutputSnapshot;
using tarvintel_ui::pages::terminal::OutputView;

// kRing is the line count of every snapshot full_ring builds. kPerPoll is how far its first line
// moves each iteration, so each poll's snapshot drops 50 old lines and adds 50 new ones.
constexpr uint64_t kRing = 5000;
constexpr uint64_t kPerPoll = 50;

OutputSnapshot full_ring(uint64_t first) {
    OutputSnapshot snapshot;
    snapshot.first_line = first;
    for (uint64_t i = first; i < first + kRing; ++i) {
        snapshot.lines.push_back("drwxr-xr-x  2 shell shell 4096 2024-01-01 00:00 line " + std::to_string(i));
    }
    snapshot.partial_line = "device:/ $ ";
    return snapshot;
}

void BM_PollWithFullRing(benchmark::State& state) {
    OutputModel model;
    OutputView view(&model);
    view.resize(800, 600);
    int tab = 0;
    uint64_t first = 0;
    model.show(&tab, full_ring(first));
    for (auto _ : state) {
        // Building the next snapshot is kept out of the timing, so each iteration measures only
        // model.show and the scroll request.
        state.PauseTiming();
        first += kPerPoll;
        const OutputSnapshot next = full_ring(first);
        state.ResumeTiming();
        model.show(&tab, next);
        view.request_scroll_to_bottom();
    }
    // Reports the model's row count after the last poll, to show what the ring left in the rows.
    state.counters["rows"] = static_cast<double>(model.rowCount());
}
BENCHMARK(BM_PollWithFullRing)->Unit(benchmark::kMicrosecond);

// Times only the grab (the paint) of the output area, after one full snapshot was shown and
// scrolled to the bottom.
void BM_PaintFullOutput(benchmark::State& state) {
    OutputModel model;
    OutputView view(&model);
    view.resize(800, 600);
    int tab = 0;
    model.show(&tab, full_ring(0));
    view.request_scroll_to_bottom();
    for (auto _ : state) {
        QPixmap frame = view.grab();
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_PaintFullOutput)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Defaults to the offscreen platform so the benchmark runs without a display; a
    // QT_QPA_PLATFORM already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
