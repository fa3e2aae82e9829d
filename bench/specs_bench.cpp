// Cost of building the completion library against merely inflating its
// embedded document, the heap it needs at its peak, and completion speed.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "gzip.h"
#include "specs.h"
#include "specs_embedded.h"

namespace {

// Bytes in use and the highest value seen since the last reset, updated by the replaced global new
// and delete below.
std::atomic<long long> g_heap_now{0};
std::atomic<long long> g_heap_peak{0};

// A zero-size request takes 1 byte so that it still returns a distinct pointer. Counts use
// malloc_usable_size, so the figures include the allocator's rounding up.
void* counted_alloc(size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    const long long now = g_heap_now += static_cast<long long>(malloc_usable_size(p));
    long long peak = g_heap_peak.load();
    // The peak is raised only while now is above it; a failed compare_exchange reloads peak, and
    // the loop rechecks.
    while (now > peak && !g_heap_peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

// Subtracts the same usable size that was added at allocation, so g_heap_now returns to its
// earlier value once everything is freed.
void counted_free(void* p) {
    if (p == nullptr) return;
    g_heap_now -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct FirstCall {
    double seconds = 0;
    long long peak_bytes = 0;
};

// The peak is reset to the bytes already in use, so peak_bytes is only the extra heap the first
// call needed on top of them.
FirstCall measure_first_builtin_call() {
    const long long before = g_heap_now.load();
    g_heap_peak = before;
    const auto start = Clock::now();
    auto library = tarvintel_core::specs::builtin_library();
    // Time and peak are taken before the result is checked, so the error path adds nothing to
    // either.
    FirstCall result{seconds_since(start), g_heap_peak.load() - before};
    if (!library) {
        std::fprintf(stderr, "builtin_library failed: %s\n", library.error().fmt().c_str());
        std::exit(1);
    }
    return result;
}

// Nine runs; the median is index 4. text_size keeps the last run's size, or 0 if gunzip failed.
double median_inflate_seconds(size_t& text_size) {
    std::vector<double> runs;
    for (int i = 0; i < 9; ++i) {
        const auto start = Clock::now();
        auto text = tarvintel_core::gunzip(tarvintel_core::specs::embedded_specs_gz());
        runs.push_back(seconds_since(start));
        text_size = text ? text->size() : 0;
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// Used only by the completion benchmarks, after the first call has already been measured.
const tarvintel_core::specs::SpecLibrary& library() { return *tarvintel_core::specs::builtin_library().value(); }

void BM_inflate_embedded(benchmark::State& state) {
    for (auto _ : state) {
        auto text = tarvintel_core::gunzip(tarvintel_core::specs::embedded_specs_gz());
        benchmark::DoNotOptimize(text);
    }
}

void BM_load_embedded_library(benchmark::State& state) {
    for (auto _ : state) {
        auto built = tarvintel_core::specs::load_embedded_library();
        benchmark::DoNotOptimize(built);
    }
}

void BM_complete(benchmark::State& state, const char* line) {
    const auto& lib = library();
    for (auto _ : state) {
        auto offers = tarvintel_core::specs::complete(lib, line);
        benchmark::DoNotOptimize(offers);
    }
}

}  // namespace

// Replacing the global operators sends every new and delete in the program through the counters,
// including the benchmark library's own.
void* operator new(size_t size) { return counted_alloc(size); }
void* operator new[](size_t size) { return counted_alloc(size); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
// The sized delete forms are replaced too, so a sized delete is also subtracted from the count.
void operator delete(void* p, size_t) noexcept { counted_free(p); }
void operator delete[](void* p, size_t) noexcept { counted_free(p); }

BENCHMARK(BM_inflate_embedded)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_load_embedded_library)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
// BENCHMARK_CAPTURE passes each line to BM_complete: multi-word lines, a one-letter first word and
// an empty line.
BENCHMARK_CAPTURE(BM_complete, three_words, "adb shell -")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_complete, three_words_deep, "git remote add")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_complete, first_word, "a")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_complete, empty_line, "")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // Measured before anything else touches the library: this is its first call.
    const FirstCall first = measure_first_builtin_call();
    size_t text_size = 0;
    // Measured after the first call, so it does not change that call's peak-heap figure.
    const double inflate = median_inflate_seconds(text_size);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The limits 3 and 4 are only printed beside the ratios; the exit status is 0 whatever they
    // are.
    std::printf("first builtin_library call: %.1f ms; inflating alone: %.1f ms; ratio %.2f (limit 3)\n",
                first.seconds * 1e3, inflate * 1e3, first.seconds / inflate);
    std::printf("peak heap of the first call: %.1f MB; decompressed text: %.1f MB; ratio %.2f (limit 4)\n",
                static_cast<double>(first.peak_bytes) / 1e6, static_cast<double>(text_size) / 1e6,
                static_cast<double>(first.peak_bytes) / static_cast<double>(text_size));
    return 0;
}
