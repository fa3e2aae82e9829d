// Cost of building the completion library against merely inflating its
// embedded document, the heap it needs at its peak, and completion speed.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/gzip.h"
#include "completion/library.h"
#include "completion/embedded.h"

namespace {

// Peak resident memory of the process so far, in bytes.
long long peak_rss_bytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<long long>(usage.ru_maxrss) * 1024;
}

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct FirstCall {
    double seconds = 0;
    long long peak_bytes = 0;
};

FirstCall measure_first_builtin_call() {
    const long long before = peak_rss_bytes();
    const auto start = Clock::now();
    auto library = tarvintel_core::specs::builtin_library();
    FirstCall result{seconds_since(start), peak_rss_bytes() - before};
    if (!library) {
        std::fprintf(stderr, "builtin_library failed: %s\n", library.error().fmt().c_str());
        std::exit(1);
    }
    return result;
}

double median_inflate_seconds(size_t& text_size) {
    std::vector<double> runs;
    for (int i = 0; i < 9; ++i) {
        const auto start = Clock::now();
        auto text = tarvintel_core::gunzip(tarvintel_core::specs::embedded_completion_gz());
        runs.push_back(seconds_since(start));
        text_size = text ? text->size() : 0;
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

const tarvintel_core::specs::SpecLibrary& library() { return *tarvintel_core::specs::builtin_library().value(); }

void BM_inflate_embedded(benchmark::State& state) {
    for (auto _ : state) {
        auto text = tarvintel_core::gunzip(tarvintel_core::specs::embedded_completion_gz());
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

BENCHMARK(BM_inflate_embedded)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_load_embedded_library)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_complete, three_words, "adb shell -")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_complete, three_words_deep, "git remote add")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_complete, first_word, "a")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_complete, empty_line, "")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // Measured before anything else touches the library: this is its first call.
    const FirstCall first = measure_first_builtin_call();
    size_t text_size = 0;
    const double inflate = median_inflate_seconds(text_size);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("first builtin_library call: %.1f ms; inflating alone: %.1f ms; ratio %.2f (limit 3)\n",
                first.seconds * 1e3, inflate * 1e3, first.seconds / inflate);
    std::printf("growth of peak memory in the first call: %.1f MB; decompressed text: %.1f MB; ratio %.2f (limit 4)\n",
                static_cast<double>(first.peak_bytes) / 1e6, static_cast<double>(text_size) / 1e6,
                static_cast<double>(first.peak_bytes) / static_cast<double>(text_size));
    return 0;
}
