// Throughput of the device-output readers against a plain line split of the
// same text. Every reader should keep at least a third of that baseline's
// throughput; the program prints the ratio of each pair at the end.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "device/apps.h"
#include "device/files.h"
#include "device/processes.h"

using namespace tarvintel_core;

namespace {

// Binary mode keeps the fixture's bytes exactly as stored, so the text the readers parse and the
// byte count behind bytes_per_second both match the file on disk.
std::string read_fixture(const std::string& name) {
    std::ifstream in(std::string(TARVINTEL_DEVICE_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// "ps -A -o PID,USER,RSS,VSZ,NAME" of a busy device.
const std::string& ps_text() {
    // The static is built once, on the first call, and that call happens while the benchmark's
    // arguments are evaluated, before its timed loop starts, so making the text is never measured.
    static const std::string text = [] {
        // The header names the same columns as the ps command in the comment above, in the same
        // order as the fields each row prints.
        std::string t = "  PID USER            RSS    VSZ NAME\n";
        // Eight names, taken in turn by i % 8, give the parser several shapes: a dotted package, a
        // bracketed kernel thread with a slash and dash, a name with a colon, and a non-ASCII
        // UTF-8 name.
        const char* names[] = {"com.android.systemui",
                               "[kworker/u16:3-events_unbound]",
                               "surfaceflinger",
                               "com.google.android.gms.persistent",
                               "android.hardware.audio.service",
                               "com.example.launcher:remote",
                               "logd",
                               "Ärger-Dienst"};
        // Worked row: i = 1 gives PID 103, user u0_a1, RSS 7919, VSZ 10000017 and the kworker
        // name; the products stay well inside int for every i below 5000.
        for (int i = 0; i < 5000; ++i) {
            // snprintf cuts a line at 159 characters rather than writing past the buffer; these
            // rows stay far shorter.
            char line[160];
            std::snprintf(line, sizeof line, "%5d u0_a%-10d %6d %8d %s\n", 100 + i * 3, i % 300, (i * 7919) % 400000,
                          10000000 + i * 17, names[i % 8]);
            t += line;
        }
        return t;
    }();
    return text;
}

// toybox "ls -la" of a folder with 20,000 entries.
const std::string& ls_text() {
    static const std::string text = [] {
        std::string t = "total 812345\n";
        // Four kinds of entry by i % 4: a folder, a dated image file, a symlink with its target
        // after "->", and an older file whose date shows a year in place of a time and whose
        // non-ASCII name holds a space.
        for (int i = 0; i < 20000; ++i) {
            char line[200];
            switch (i % 4) {
            case 0:
                std::snprintf(line, sizeof line,
                              "drwxrwx--x  4 u0_a123 sdcard_rw     4096 2024-03-%02d 12:%02d Folder %d\n", 1 + i % 28,
                              i % 60, i);
                break;
            case 1:
                // Worked entry: i = 5 gives size 39595, day 6, minute 05 and the name
                // IMG_202400005.jpg.
                std::snprintf(line, sizeof line,
                              "-rw-rw----  1 u0_a123 sdcard_rw %8d 2024-03-%02d 09:%02d IMG_2024%05d.jpg\n",
                              (i * 7919) % 9000000, 1 + i % 28, i % 60, i);
                break;
            case 2:
                std::snprintf(line, sizeof line,
                              "lrwxrwxrwx  1 root    root           21 2024-03-%02d 10:%02d link%d -> "
                              "/storage/self/primary/x%d\n",
                              1 + i % 28, i % 60, i, i);
                break;
            // This is the i % 4 == 3 case, the one with the year-form date.
            default:
                std::snprintf(line, sizeof line, "-rw-r--r--  1 root    root       %6d Jan %2d  2021 文档 %d.txt\n", i,
                              1 + i % 28, i);
            }
            t += line;
        }
        return t;
    }();
    return text;
}

// A 5 MB "dumpsys package" for one large package: long resolver tables, then
// the package section whose runtime permissions the dialog reads.
const std::string& dumpsys_text() {
    // Built once: the fixture's resolver tables before "Packages:" are repeated, then its package
    // section follows once, with about 500 KB of extra permission lines added. The fixture must
    // contain both "Packages:" and the runtime-permissions anchor.
    static const std::string text = [] {
        const std::string fixture = read_fixture("dumpsys_package_example.txt");
        const size_t packages = fixture.find("Packages:");
        const std::string tables = fixture.substr(0, packages);
        std::string t;
        while (t.size() < 4'500'000) t += tables;
        std::string tail = fixture.substr(packages);
        std::string extra;
        // Lines are added until the extra text reaches 500 KB; odd i gives granted=true and even i
        // gives granted=false.
        for (int i = 0; extra.size() < 500'000; ++i)
            extra += "        com.example.permission.FEATURE_" + std::to_string(i) +
                     ": granted=" + (i % 2 ? "true" : "false") + ", flags=[ USER_SET|USER_SENSITIVE_WHEN_GRANTED ]\n";
        const std::string anchor = "      runtime permissions:\n";
        // The lines go straight after the first runtime-permissions header, so they land inside
        // the block that parse_runtime_permissions reads.
        tail.insert(tail.find(anchor) + anchor.size(), extra);
        return t + tail;
    }();
    return text;
}

// The baseline: the text cut into owned lines, the least a reader that
// returns owned records has to do.
std::vector<std::string> split_owned_lines(const std::string& text) {
    // Each line is copied into its own string and its '\n' is dropped; "a\n\nb" gives "a", "",
    // "b", and a final newline adds no empty last line.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.emplace_back(text, start, end - start);
        // With no final newline, end is text.size(), so start becomes size + 1 and the loop stops.
        start = end + 1;
    }
    return lines;
}

// Only f(text) is timed. Every benchmark on a given text reports that text's size per iteration,
// so the bytes_per_second figures of a reader and its baseline can be compared directly.
template <class F>
void run_over(benchmark::State& state, const std::string& text, F&& f) {
    for (auto _ : state) {
        auto result = f(text);
        // DoNotOptimize keeps the compiler from dropping the result, and with it the work that
        // made it.
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// This wrapper gives the view splitter the text-only signature that run_over calls; it returns
// views, so it allocates no line strings.
std::vector<std::string_view> split_view_lines(const std::string& text) { return text::split_lines(text); }

// The view-split figures are printed but are not paired in the ratio table.
void BM_view_split_ps(benchmark::State& s) { run_over(s, ps_text(), split_view_lines); }
void BM_view_split_ls(benchmark::State& s) { run_over(s, ls_text(), split_view_lines); }
void BM_view_split_dumpsys(benchmark::State& s) { run_over(s, dumpsys_text(), split_view_lines); }
void BM_baseline_ps(benchmark::State& s) { run_over(s, ps_text(), split_owned_lines); }
void BM_parse_ps_output(benchmark::State& s) { run_over(s, ps_text(), processes::parse_ps_output); }
void BM_baseline_ls(benchmark::State& s) { run_over(s, ls_text(), split_owned_lines); }
void BM_parse_ls_output(benchmark::State& s) { run_over(s, ls_text(), files::parse_ls_output); }
void BM_baseline_dumpsys(benchmark::State& s) { run_over(s, dumpsys_text(), split_owned_lines); }
void BM_parse_dumpsys_package(benchmark::State& s) { run_over(s, dumpsys_text(), apps::parse_dumpsys_package); }
void BM_parse_runtime_permissions(benchmark::State& s) { run_over(s, dumpsys_text(), apps::parse_runtime_permissions); }

// Sorting and filtering work on parsed lists; their figures are set
// against the line split of the text the list came from.
void BM_sort_entries(benchmark::State& state) {
    // The list is parsed once, outside the timing, and every iteration sorts a fresh unsorted copy
    // of it.
    const auto parsed = files::parse_ls_output(ls_text());
    for (auto _ : state) {
        // The copy is made with timing paused, so only sort_entries counts against the ls text's
        // bytes.
        state.PauseTiming();
        auto entries = parsed;
        state.ResumeTiming();
        files::sort_entries(entries);
        benchmark::DoNotOptimize(entries);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ls_text().size()));
}

void BM_filter_processes(benchmark::State& state) {
    const auto parsed = processes::parse_ps_output(ps_text());
    // The lambda ignores its argument; the ps text is passed only so that bytes per second are
    // counted against the same size as BM_baseline_ps.
    run_over(state, ps_text(), [&](const std::string&) { return processes::filter_processes(parsed, " SystemUI "); });
}

// Remembers each benchmark's bytes per second for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // The rate is read from the bytes_per_second counter that SetBytesProcessed produces, keyed by
    // benchmark name. Runs without that counter are left out, and the console output is unchanged.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end()) rates[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Filled during the run and read by main once all benchmarks have finished.
    std::map<std::string, double> rates;
};

}  // namespace

// Registration order is run order, so each baseline runs right beside the readers it is compared
// with.
BENCHMARK(BM_view_split_ps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_view_split_ls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_view_split_dumpsys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_baseline_ps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_parse_ps_output)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_filter_processes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_baseline_ls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_parse_ls_output)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_sort_entries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_baseline_dumpsys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_parse_dumpsys_package)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_parse_runtime_permissions)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // Keep freed memory in the process: the figures are about parsing, not
    // about the kernel mapping fresh pages for every iteration.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // Initialize consumes the library's own command-line flags, such as a filter, before the run.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each pair is a reader or list step and the baseline split of the same text.
    const std::pair<const char*, const char*> pairs[] = {
        {"BM_parse_ps_output", "BM_baseline_ps"},
        {"BM_filter_processes", "BM_baseline_ps"},
        {"BM_parse_ls_output", "BM_baseline_ls"},
        {"BM_sort_entries", "BM_baseline_ls"},
        {"BM_parse_dumpsys_package", "BM_baseline_dumpsys"},
        {"BM_parse_runtime_permissions", "BM_baseline_dumpsys"},
    };
    std::printf("\nthroughput relative to the line split into owned lines of the same text (target >= 0.33)\n");
    for (const auto& [name, baseline] : pairs) {
        const auto r = reporter.rates.find(name), b = reporter.rates.find(baseline);
        // A pair is skipped if either name has no rate, for example when a filter left it out, or
        // if the baseline rate is not positive, which would make the division meaningless.
        if (r == reporter.rates.end() || b == reporter.rates.end() || b->second <= 0) continue;
        const double ratio = r->second / b->second;
        // Worked case: a reader at 300 MB/s against a baseline at 1000 MB/s gives 0.30, below 1/3,
        // so it is flagged.
        std::printf("  %-30s %6.2f%s\n", name, ratio, ratio < 1.0 / 3.0 ? "  below target" : "");
    }
    benchmark::Shutdown();
    return 0;
}
