// The one-shell sample when its answer stops short: every part that did not
// arrive says what became of the answer, never a failed command without a reason.
#include <gtest/gtest.h>

#include <filesystem>

#include "adb/sample.h"
#include "fake_adb_scenario.h"

using namespace tarvintel_core;
using tarvintel_test::FakeAdb;

namespace {

constexpr const char* kCpu = "cpu  100 0 50 800 50 0 0 0 0 0\n";

struct ShortAnswerCase {
    const char* name;
    std::string out;  // bytes as the device sent them
    int exit_code;
    bool cpu_read;  // the CPU part arrived whole
    std::string memory_error;
};

std::string cpu_part() { return std::string(kCpu) + "\n@@tarvintel-part-end 0\n"; }

const ShortAnswerCase kCases[] = {
    {"cut inside the memory part", cpu_part() + "MemTotal:  2048 kB\nMemAvai", 0, true,
     "解析失败: 采样回答在第 2 段被截断，首个无法读取的行：「MemTotal:  2048 kB」"},
    {"cut right after a part", cpu_part(), 0, true, "解析失败: 采样回答在第 2 段被截断"},
    {"random bytes", "\n\x8f\x01z\xff\xfeq\n\x13\x37\n", 0, false,
     "解析失败: 回答不是采样结果或被截断，首个无法读取的行：「\xEF\xBF\xBD\xEF\xBF\xBDz\xEF\xBF\xBD\xEF\xBF\xBDq」"},
    {"a long line is shortened", std::string(70, 'x'), 0, false,
     "解析失败: 回答不是采样结果或被截断，首个无法读取的行：「" + std::string(60, 'x') + "…」"},
    // A failed adb keeps its own words.
    {"adb failed midway", cpu_part(), 1, true, "adb 命令失败 (exit=1): error: closed"},
};

class ShortSampleAnswer : public testing::TestWithParam<ShortAnswerCase> {};

}  // namespace

TEST_P(ShortSampleAnswer, SaysWhatBecameOfTheAnswer) {
    const ShortAnswerCase& c = GetParam();
    FakeAdb adb;
    const std::filesystem::path answer = adb.dir().path() / "answer.bin";
    tarvintel_test::write_file(answer, c.out);
    adb.on({"-s", "dev1", "shell", "*"}, {{"stdout_file", answer.string()},
                                          {"stderr", c.exit_code == 0 ? "" : "error: closed\n"},
                                          {"exit", c.exit_code}});
    SampleRequest request;
    request.cpu = request.memory = request.temperature = true;
    const SampleReadings readings = adb_sample(adb.path(), "dev1", request);

    ASSERT_TRUE(readings.cpu && readings.memory && readings.temperature);
    EXPECT_EQ(readings.cpu->ok(), c.cpu_read) << (readings.cpu->ok() ? "" : readings.cpu->error().fmt());
    ASSERT_FALSE(readings.memory->ok());
    EXPECT_EQ(readings.memory->error().fmt(), c.memory_error);
    if (!c.cpu_read) {
        EXPECT_EQ(readings.cpu->error().fmt(), c.memory_error);
    }
    ASSERT_FALSE(readings.temperature->ok());
    EXPECT_EQ(readings.temperature->error().fmt(), c.memory_error);
}

INSTANTIATE_TEST_SUITE_P(Answers, ShortSampleAnswer, testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (ch == ' ') ch = '_';
    return name;
});

// Two requests that share a run ask for every part either asked for; the
// thermal file of the run's own request stays.
TEST(SampleRequestParts, AddingARequestAsksForEachOfItsParts) {
    bool SampleRequest::*const flags[] = {&SampleRequest::cpu, &SampleRequest::memory, &SampleRequest::temperature,
                                          &SampleRequest::battery};
    for (size_t i = 0; i < std::size(flags); ++i) {
        SCOPED_TRACE(i);
        SampleRequest run;
        run.temperature_file = 1;
        SampleRequest other;
        other.*flags[i] = true;
        other.temperature_file = 2;
        run.add_parts(other);
        for (size_t j = 0; j < std::size(flags); ++j) EXPECT_EQ(run.*flags[j], i == j) << j;
        EXPECT_EQ(run.temperature_file, std::optional<size_t>(1));
        run.add_parts(SampleRequest{});
        EXPECT_TRUE(run.*flags[i]);
    }
}
