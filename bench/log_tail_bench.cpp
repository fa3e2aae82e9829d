// The log page tails today's file every second while it follows: the cost of
// read_log_tail(2000 lines) must not grow with the size of the file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "store/app_log.h"

namespace fs = std::filesystem;

namespace {

// A data folder whose log file holds `lines` lines of about 90 bytes.
class LogFolder {
public:
    explicit LogFolder(int64_t lines) {
        std::string pattern = (fs::temp_directory_path() / "tarvintel-bench-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        setenv("APPDATA", root_.c_str(), 1);
        fs::create_directories(tarvintel_core::log_dir());
        std::ofstream out(tarvintel_core::log_dir() / "tarvintel_20251214.log", std::ios::binary);
        for (int64_t i = 0; i < lines; ++i)
            out << tarvintel_core::format_log_line(
                       1765674461 + i, tarvintel_core::LogLevel::Info,
                       "设备刷新完成，当前活动设备：192.168.1.20:5555 #" + std::to_string(i))
                << '\n';
    }
    ~LogFolder() { fs::remove_all(root_); }

private:
    fs::path root_;
};

void BM_read_log_tail_2000(benchmark::State& state) {
    LogFolder folder(state.range(0));
    for (auto _ : state) {
        auto lines = tarvintel_core::read_log_tail("tarvintel_20251214.log", 2000);
        benchmark::DoNotOptimize(lines);
    }
    state.SetLabel(std::to_string(state.range(0)) + " lines in the file");
}

void BM_app_log(benchmark::State& state) {
    LogFolder folder(0);
    for (auto _ : state) tarvintel_core::app_log(tarvintel_core::LogLevel::Info, "设备刷新完成，无已连接设备");
}

}  // namespace

BENCHMARK(BM_read_log_tail_2000)->Arg(2000)->Arg(20000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_app_log)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
