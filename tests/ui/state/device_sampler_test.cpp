/*
 * Tests how DeviceSampler joins requests for one device into a single adb shell run. A request
 * waits up to its wait_ms for others to join. A later request with no wait starts the run at once,
 * and each callback gets the parts it asked for. A request that arrives while a run is under way
 * waits for the next run instead. A run whose receivers are all gone does not start. FakeAdb
 * records each call, and scripts() picks out the shell script text sent for dev1, so the tests can
 * count runs and see what each one read.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adb/sample.h"
#include "fake_adb_scenario.h"
#include "state/device_sampler.h"
#include "state/run_job.h"
#include "test_env.h"

using tarvintel_core::SampleReadings;
using tarvintel_core::SampleRequest;
using tarvintel_ui::DeviceSampler;

namespace {

// The aggregate cpu line of /proc/stat. Its counters add up to 100+50+800+50 = 1000, the total the
// joining test expects.
const std::pair<std::string, int> kCpu{"cpu  100 0 50 800 50 0 0 0 0 0\n", 0};
const std::pair<std::string, int> kMemory{"MemTotal: 4000 kB\nMemAvailable: 1000 kB\n", 0};
// A thermal zone reading that the checks expect as 36.54, so 36540 is divided by 1000.
const std::pair<std::string, int> kZone0{"36540\n", 0};
// Empty output with exit code 1, answered for a thermal zone file that could not be read.
const std::pair<std::string, int> kMissing{"", 1};
const std::pair<std::string, int> kBattery{"  level: 80\n  scale: 100\n", 0};

SampleRequest parts(bool cpu, bool memory, bool temperature, bool battery) {
    SampleRequest request;
    request.cpu = cpu;
    request.memory = memory;
    request.temperature = temperature;
    request.battery = battery;
    return request;
}

// The shell scripts run for dev1, in order.
std::vector<std::string> scripts(const tarvintel_test::FakeAdb& adb) {
    std::vector<std::string> found;
    for (const auto& call : adb.calls()) {
        // Only four-part calls of the form -s dev1 shell <script> count, and call[3] is the script
        // text.
        if (call.size() == 4 && call[1] == "dev1" && call[2] == "shell") found.push_back(call[3]);
    }
    return found;
}

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

class DeviceSamplerTest : public ::testing::Test {
protected:
    // The callback captures `into` by reference, so the optional must outlive the wait. The
    // fixture's own receiver is used unless a test passes one.
    void request(const SampleRequest& asked, int wait_ms, std::optional<SampleReadings>& into,
                 QObject* receiver = nullptr) {
        sampler_.request(adb_.path(), "dev1", asked, wait_ms, receiver != nullptr ? receiver : &receiver_,
                         [&into](const SampleReadings& read) { into = read; });
    }

    tarvintel_test::PrivateHome home_;
    tarvintel_test::FakeAdb adb_;
    DeviceSampler sampler_;
    QObject receiver_;
};

// The quick figures wait for the performance page's run and add their parts
// to it: one adb process, and each requester gets what it asked for.
TEST_F(DeviceSamplerTest, ARequestThatComesWhileARunWaitsJoinsIt) {
    // The pattern matches only a script that reads both /proc/stat and dumpsys battery, so it must
    // carry the parts of both requests. The answers come in the order cpu, memory, zone0, two
    // missing zones, battery.
    adb_.on({"-s", "dev1", "shell", "*/proc/stat*dumpsys battery*"},
            tarvintel_test::sample_answer({kCpu, kMemory, kZone0, kMissing, kMissing, kBattery}));
    std::optional<SampleReadings> figures;
    std::optional<SampleReadings> perf;
    // A 60-second wait keeps this request queued without starting adb, as the next two checks
    // show.
    request(parts(false, true, true, true), 60000, figures);
    EXPECT_TRUE(sampler_.waiting("dev1"));
    EXPECT_TRUE(scripts(adb_).empty());

    request(parts(true, true, false, false), 0, perf);  // starts the run at once
    EXPECT_FALSE(sampler_.waiting("dev1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return figures && perf; }, 10000));
    // A single script served both requesters.
    ASSERT_EQ(scripts(adb_).size(), 1u);
    ASSERT_TRUE(figures->battery && figures->battery->ok());
    EXPECT_EQ(figures->battery->value(), std::optional<uint32_t>(80));
    ASSERT_TRUE(perf->cpu && perf->cpu->ok());
    // 1000 is the sum of the kCpu counters.
    EXPECT_EQ(perf->cpu->value().total, 1000u);
    ASSERT_TRUE(perf->temperature && perf->temperature->ok());
    EXPECT_EQ(perf->temperature->value(), std::optional<float>(36.54F));
}

// A run under way takes no one in: a request then waits for the next run,
// which reads only the thermal file that answered.
TEST_F(DeviceSamplerTest, ARunUnderWayTakesNoOneInAndTheNextReadsTheThermalFileThatAnswered) {
    // The first run's script still probes thermal_zone1 and is answered with zone0 plus two
    // missing zones. The meminfo rule answers the later script, which reads zone0 alone.
    adb_.on({"-s", "dev1", "shell", "*thermal_zone1*"},
            tarvintel_test::sample_answer({kMemory, kZone0, kMissing, kMissing}));
    adb_.on({"-s", "dev1", "shell", "*/proc/meminfo*"}, tarvintel_test::sample_answer({kMemory, kZone0}));
    std::optional<SampleReadings> first;
    std::optional<SampleReadings> second;
    std::optional<SampleReadings> third;
    request(parts(false, true, true, false), 0, first);
    // This request comes after the first one has already started its run, so it waits for the next
    // run instead of joining.
    request(parts(false, true, true, false), 60000, second);
    EXPECT_TRUE(sampler_.waiting("dev1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.has_value(); }, 10000));
    // A zero wait starts the next run, and the queued second request goes with it.
    request(parts(false, true, false, false), 0, third);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second && third; }, 10000));

    const std::vector<std::string> run = scripts(adb_);
    ASSERT_EQ(run.size(), 2u);
    EXPECT_TRUE(has(run[0], "thermal_zone1"));
    EXPECT_TRUE(has(run[1], "thermal_zone0"));
    // After zone0 answered and the others did not, the next run reads only zone0.
    EXPECT_FALSE(has(run[1], "thermal_zone1"));
    ASSERT_TRUE(second->temperature && second->temperature->ok());
    EXPECT_EQ(second->temperature->value(), std::optional<float>(36.54F));
}

TEST_F(DeviceSamplerTest, ARunWhoseRequestersAreGoneDoesNotStart) {
    // The pattern matches any shell script, so a run that did start would show up in scripts().
    adb_.on({"-s", "dev1", "shell", "**"}, tarvintel_test::sample_answer({kMemory}));
    auto receiver = std::make_unique<QObject>();
    std::optional<SampleReadings> never;
    // A 50 ms wait on a receiver that is deleted before the wait expires.
    request(parts(false, true, false, false), 50, never, receiver.get());
    receiver.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sampler_.waiting("dev1"); }, 10000));
    // Waiting for the shared job pool makes sure no run is still pending before the calls are
    // counted.
    ASSERT_TRUE(tarvintel_ui::job_pool().waitForDone(10000));
    EXPECT_TRUE(scripts(adb_).empty());
    EXPECT_FALSE(never.has_value());
}

}  // namespace
