#include <gtest/gtest.h>

#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <string>

#include "adb/device_list.h"
#include "components/command_output.h"
#include "device/files.h"
#include "fake_adb_scenario.h"
#include "pages/devices/devices_page.h"
#include "pages/perf/chart_module.h"
#include "pages/perf/perf_chart.h"
#include "pages/perf/perf_page.h"
#include "pages/perf/perf_readings.h"
#include "state/app_state.h"
#include "state/device_sampler.h"
#include "state/run_job.h"
#include "store/app_log.h"
#include "test_env.h"
#include "theme/app_font.h"
#include "theme/theme.h"
#include "widget_lookup.h"

using namespace tarvintel_ui;
using namespace tarvintel_ui::pages::perf;
using tarvintel_core::CoreError;
using tarvintel_core::CpuTimes;
using tarvintel_core::processes::MemInfo;

namespace {

PerfReadings good(uint64_t total, uint64_t idle, std::optional<float> temperature = std::nullopt) {
    MemInfo mem;
    mem.mem_total = 4000;
    mem.mem_available = 1000;
    return {CpuTimes{total, idle}, mem, temperature};
}

PerfReadings failing(bool cpu_fails, bool mem_fails) {
    PerfReadings readings = good(100, 50);
    if (cpu_fails) readings.cpu = CoreError::device_unavailable("cpu gone");
    if (mem_fails) readings.mem = CoreError::device_unavailable("mem gone");
    return readings;
}

class PerfPageTest : public ::testing::Test {
protected:
    QString count() const { return tarvintel_test::require<QLabel>(page_, QStringLiteral("perf-count"))->text(); }
    int shown_body() const {
        return tarvintel_test::require<QStackedWidget>(page_, QStringLiteral("perf-content"))->currentIndex();
    }
    void select(const char* serial) {
        state_.active_serial = serial;
        state_.notify();
    }

    tarvintel_test::PrivateHome home_;
    tarvintel_test::ScopedEnv adb_env_{"TARVINTEL_ADB", (home_.root() / "no-adb").string()};
    AppState state_;
    std::unique_ptr<PerfPage> page_ = std::make_unique<PerfPage>(state_);
};

TEST_F(PerfPageTest, WithoutADeviceTheHeaderStaysAndTheHintShows) {
    EXPECT_EQ(count(), QStringLiteral("0 个采样点"));
    EXPECT_EQ(shown_body(), 0);
    EXPECT_EQ(tarvintel_test::require<QPushButton>(page_, QStringLiteral("perf-toggle"))->text(),
              QStringLiteral("暂停"));
    EXPECT_TRUE(tarvintel_test::require<QPushButton>(page_, QStringLiteral("perf-interval:1"))->isChecked());
    page_->take_sample();
    QTest::qWait(50);
    EXPECT_EQ(page_->sample_count(), 0u);
}

TEST_F(PerfPageTest, CpuPercentNeedsABaseAndFailuresKeepTheData) {
    select("dev1");
    EXPECT_EQ(shown_body(), 1);  // waiting for the first sample
    page_->apply_sample(good(1000, 500, 41.5f), std::nullopt);
    ASSERT_TRUE(page_->last_sample());
    EXPECT_EQ(page_->last_sample()->cpu_percent, 0.0f);
    EXPECT_EQ(shown_body(), 2);
    page_->apply_sample(good(1200, 550), CpuTimes{1000, 500});
    EXPECT_FLOAT_EQ(page_->last_sample()->cpu_percent, 75.0f);
    EXPECT_EQ(page_->last_sample()->temperature, 41.5f);  // carried over
    EXPECT_EQ(count(), QStringLiteral("2 个采样点"));
    EXPECT_EQ(tarvintel_test::require<PerfChart>(page_)->points().size(), 2);

    const struct {
        const char* name;
        bool cpu_fails, mem_fails;
        std::string shown;
    } cases[] = {
        {"cpu", true, false, "设备未连接或不可用: cpu gone"},
        {"memory", false, true, "设备未连接或不可用: mem gone"},
        {"both: the cpu message", true, true, "设备未连接或不可用: cpu gone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page_->apply_sample(failing(c.cpu_fails, c.mem_fails), CpuTimes{1200, 550});
        EXPECT_EQ(page_->error(), c.shown);
        EXPECT_EQ(page_->history().samples().size(), 2u);
        EXPECT_EQ(page_->prev_cpu(), (CpuTimes{1200, 550}));
        const std::string log = tarvintel_test::read_file(tarvintel_core::today_log_path());
        EXPECT_NE(log.find("[WARN] 性能采样失败：" + c.shown), std::string::npos);
    }
    page_->apply_sample(good(1300, 600), CpuTimes{1200, 550});
    EXPECT_FALSE(page_->error());
}

TEST_F(PerfPageTest, ResetsOnADeviceChangeOrClearButNotOnTheSameSerial) {
    select("dev1");
    page_->apply_sample(good(1000, 500, 40.0f), std::nullopt);
    const uint64_t seq = page_->last_sample()->seq;
    select("dev1");
    EXPECT_TRUE(page_->last_sample());
    select("dev2");
    EXPECT_FALSE(page_->last_sample());
    EXPECT_FALSE(page_->last_meminfo());
    EXPECT_FALSE(page_->prev_cpu());
    EXPECT_EQ(page_->sample_count(), 0u);
    page_->apply_sample(good(1000, 500), std::nullopt);
    EXPECT_GT(page_->last_sample()->seq, seq);  // sequence numbers run on
    EXPECT_FALSE(page_->last_sample()->temperature);
    tarvintel_test::require<QPushButton>(page_, QStringLiteral("perf-clear"))->click();
    EXPECT_TRUE(page_->history().samples().empty());
}

TEST_F(PerfPageTest, ControlsChangeIntervalAndPause) {
    select("dev1");
    page_->apply_sample(good(1000, 500), std::nullopt);
    tarvintel_test::require<QPushButton>(page_, QStringLiteral("perf-interval:5"))->click();
    EXPECT_EQ(page_->interval_secs(), 5u);
    tarvintel_test::require<QPushButton>(page_, QStringLiteral("perf-interval:5"))->click();
    EXPECT_TRUE(tarvintel_test::require<QPushButton>(page_, QStringLiteral("perf-interval:5"))->isChecked());
    EXPECT_FALSE(tarvintel_test::require<QPushButton>(page_, QStringLiteral("perf-interval:1"))->isChecked());

    auto* toggle = tarvintel_test::require<QPushButton>(page_, QStringLiteral("perf-toggle"));
    toggle->click();
    EXPECT_FALSE(page_->running());
    EXPECT_EQ(toggle->text(), QStringLiteral("开始"));
    EXPECT_TRUE(page_->prev_cpu());  // pausing keeps the base
    toggle->click();
    EXPECT_FALSE(page_->prev_cpu());  // resuming starts without one
    EXPECT_EQ(page_->history().samples().size(), 1u);
}

// Grid, axis lines and labels take the palette's colours in either theme
// and follow a live switch, so the data line stands out on the dark base.
TEST(PerfChartLook, GridAxesAndLabelsFollowThePalette) {
    PerfChart chart(
        QStringLiteral("test-chart"), QStringLiteral("CPU"),
        [](const tarvintel_core::PerfSample& s) { return s.cpu_percent; }, pages::perf::SeriesColour::First);
    auto* view = chart.findChild<QChartView*>(QStringLiteral("test-chart"));
    ASSERT_NE(view, nullptr);
    for (auto preference : {tarvintel_core::ThemePreference::Dark, tarvintel_core::ThemePreference::Light}) {
        theme::apply_theme(preference, tarvintel_core::Skin::ClassicBlue, std::nullopt);
        const theme::Palette& p = theme::current_palette();
        const QList<QAbstractAxis*> axes = view->chart()->axes();
        ASSERT_EQ(axes.size(), 2);
        for (QAbstractAxis* axis : axes) {
            EXPECT_EQ(axis->gridLineColor(), theme::to_qcolor(p.border));
            EXPECT_EQ(axis->linePenColor(), theme::to_qcolor(p.border));
            EXPECT_EQ(axis->labelsColor(), theme::to_qcolor(p.muted_foreground));
        }
    }
}

// A charts module that cannot be loaded is an error naming what failed; the
// built one makes a plot that keeps its points.
TEST(ChartModuleLoad, AMissingModuleIsAnErrorAndTheBuiltOneMakesPlots) {
    const auto missing = load_chart_plot_maker({QStringLiteral("/nonexistent/libtarvintel_perf_charts.so")});
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().fmt().find("图表组件无法加载："), std::string::npos) << missing.error().fmt();
    EXPECT_NE(missing.error().fmt().find("/nonexistent/libtarvintel_perf_charts.so"), std::string::npos)
        << missing.error().fmt();

    const auto built = chart_plot_maker();
    ASSERT_TRUE(built.ok()) << built.error().fmt();
    QWidget parent;
    const std::unique_ptr<ChartPlot> plot((*built)(&parent, 1, QStringLiteral("plot")));
    plot->set_points({QPointF(3, 10), QPointF(4, 90)});
    EXPECT_EQ(plot->points(), (QList<QPointF>{QPointF(3, 10), QPointF(4, 90)}));
    EXPECT_EQ(plot->view()->parent(), &parent);
    EXPECT_EQ(plot->view()->objectName(), QStringLiteral("plot"));
}

// The axis labels are drawn whole in the program's font too: its Chinese
// face is a third taller per line, and the chart kit cuts a label that does
// not fit between two grid lines to "…".
TEST(PerfChartLook, AxisLabelsAreDrawnWholeInTheProgramsFont) {
    // The program's font for this test only.
    struct AppFont {
        const QFont platform = QApplication::font();
        AppFont() { theme::apply_app_font(); }
        ~AppFont() { QApplication::setFont(platform); }
    } app_font;
    tarvintel_test::PrivateHome home;
    AppState state;
    PerfPage page(state);
    page.resize(1000, 700);
    page.show();
    state.active_serial = "dev1";
    state.notify();
    page.apply_sample(good(1000, 500), std::nullopt);
    page.apply_sample(good(1100, 550), std::nullopt);
    const auto labels_of = [](QChartView* view) {
        QStringList labels;
        for (QGraphicsItem* item : view->scene()->items()) {
            auto* text = dynamic_cast<QGraphicsTextItem*>(item);
            if (text != nullptr && text->isVisible() && !text->toPlainText().isEmpty()) labels << text->toPlainText();
        }
        labels.sort();
        return labels;
    };
    const QStringList whole = {"0.0", "100.0", "25.0", "50.0", "75.0"};
    const auto views = page.findChildren<QChartView*>();
    ASSERT_EQ(views.size(), 2);
    for (QChartView* view : views) {
        SCOPED_TRACE(view->objectName().toStdString());
        EXPECT_TRUE(QTest::qWaitFor([&] { return labels_of(view) == whole; }))
            << labels_of(view).join(' ').toStdString();
    }
}

TEST(PerfTexts, CardTexts) {
    const struct {
        uint64_t kb;
        const char* text;
    } cases[] = {{0, "0 B"}, {1, "1.0 KB"}, {1024, "1.0 MB"}, {1536 * 1024, "1.5 GB"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kb);
        EXPECT_EQ(components::format_kb(c.kb), QString::fromUtf8(c.text));
    }
    // kB beyond what 64 bits hold as bytes stay at the largest value.
    EXPECT_EQ(components::format_kb(UINT64_MAX),
              QString::fromStdString(tarvintel_core::files::format_size(UINT64_MAX)));
    EXPECT_EQ(percent_text(12.34f), QStringLiteral("12.3%"));
    EXPECT_EQ(percent_text(std::nullopt), QStringLiteral("—"));
    EXPECT_EQ(temperature_text(std::nullopt), QStringLiteral("—"));
    EXPECT_EQ(temperature_text(36.25f), QStringLiteral("36.2 °C"));
}

// The loop through a stand-in adb: the first tick comes at once and reads
// the temperature; the next one, a second later, does not.
TEST(PerfSampling, TheFirstTickSamplesAtOnceWithTheTemperature) {
    tarvintel_test::PrivateHome home;
    tarvintel_test::FakeAdb adb;
    // One shell per sample: CPU, memory and, on the first, the thermal files.
    const std::pair<std::string, int> cpu{"cpu  100 0 50 800 50 0 0 0 0 0\n", 0};
    const std::pair<std::string, int> memory{"MemTotal: 4000 kB\nMemFree: 500 kB\nMemAvailable: 1000 kB\n", 0};
    const std::pair<std::string, int> missing{"", 1};
    adb.on({"-s", "dev1", "shell", "*thermal_zone1*"},
           tarvintel_test::sample_answer({cpu, memory, {"42000\n", 0}, missing, missing}));
    adb.on({"-s", "dev1", "shell", "*/proc/stat*"}, tarvintel_test::sample_answer({cpu, memory}));
    tarvintel_test::ScopedEnv env("TARVINTEL_ADB", adb.path());
    AppState state;
    state.adb_path = adb.path();
    state.active_serial = "dev1";
    PerfPage page(state);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.history().samples().size() >= 2; }, 5000));
    EXPECT_EQ(page.history().samples()[0].temperature, 42.0f);
    int thermal_reads = 0;
    for (const auto& call : adb.calls()) {
        if (call.back().find("/sys/class/thermal/thermal_zone0/temp") != std::string::npos) ++thermal_reads;
    }
    EXPECT_EQ(thermal_reads, 1);
}

// A slow adb: the ticks that come while a sample runs start none, so at most
// one sample process runs at a time; the next tick after it ends samples again.
TEST(PerfSampling, TicksWhileASampleRunsStartNoOther) {
    tarvintel_test::PrivateHome home;
    tarvintel_test::FakeAdb adb;
    nlohmann::json slow = tarvintel_test::sample_answer(
        {{"cpu  100 0 50 800 50 0 0 0 0 0\n", 0}, {"MemTotal: 4000 kB\nMemAvailable: 1000 kB\n", 0}});
    slow["delay_ms"] = 3000;
    adb.on({"-s", "dev1", "shell", "**"}, slow);
    tarvintel_test::ScopedEnv env("TARVINTEL_ADB", adb.path());
    AppState state;
    state.adb_path = adb.path();
    state.active_serial = "dev1";
    PerfPage page(state);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.sampling(); }, 5000));

    for (int tick = 0; tick < 5; ++tick) page.take_sample();
    EXPECT_EQ(page.sample_count(), 1u);
    EXPECT_TRUE(page.sampling());

    ASSERT_TRUE(QTest::qWaitFor([&] { return page.history().samples().size() == 1; }, 15000));
    page.take_sample();
    EXPECT_EQ(page.sample_count(), 2u);
    EXPECT_TRUE(page.sampling());
    // The second adb run is the second sample's; none came in between.
    EXPECT_TRUE(QTest::qWaitFor([&] { return adb.calls().size() == 2; }, 5000));
}

// A sample of a device the user has already left, failed or not, is neither
// shown nor logged: the next device's figures are all the page holds.
TEST(PerfSampling, ASampleOfADeviceLeftIsDropped) {
    tarvintel_test::PrivateHome home;
    tarvintel_test::FakeAdb adb;
    adb.on({"-s", "dev1", "shell", "**"}, tarvintel_test::fail("error: device offline\n"));
    adb.on({"-s", "dev2", "shell", "**"},
           tarvintel_test::sample_answer(
               {{"cpu  100 0 50 800 50 0 0 0 0 0\n", 0}, {"MemTotal: 4000 kB\nMemAvailable: 3000 kB\n", 0}}));
    tarvintel_test::ScopedEnv env("TARVINTEL_ADB", adb.path());
    AppState state;
    state.adb_path = adb.path();
    state.active_serial = "dev1";
    PerfPage page(state);
    page.take_sample();
    ASSERT_TRUE(page.sampling());
    // The failure of dev1 waits on the UI thread while the user moves on.
    ASSERT_TRUE(job_pool().waitForDone(15000));
    state.active_serial = "dev2";
    state.notify();

    ASSERT_TRUE(QTest::qWaitFor([&] { return page.history().samples().size() == 1; }, 15000));
    EXPECT_FALSE(page.error());
    EXPECT_FLOAT_EQ(page.last_sample()->mem_percent, 25.0f);
    const auto log = tarvintel_core::today_log_path();
    EXPECT_EQ(std::filesystem::exists(log) ? tarvintel_test::read_file(log).find("性能采样失败") : std::string::npos,
              std::string::npos);
}

// The devices page's watcher tick waits for the performance page's sample of
// the same device and rides on it: one adb process serves both pages.
TEST(PerfSampling, TheDevicesPageFiguresRideOnTheSamples) {
    tarvintel_test::PrivateHome home;
    tarvintel_test::FakeAdb adb;
    const std::pair<std::string, int> missing{"", 1};
    adb.on({"-s", "dev1", "shell", "*/proc/stat*dumpsys battery*"},
           tarvintel_test::sample_answer({{"cpu  100 0 50 800 50 0 0 0 0 0\n", 0},
                                          {"MemTotal: 4000 kB\nMemAvailable: 1000 kB\n", 0},
                                          {"42000\n", 0},
                                          missing,
                                          missing,
                                          {"  level: 80\n  scale: 100\n", 0}}));
    tarvintel_test::ScopedEnv env("TARVINTEL_ADB", adb.path());
    AppState state;
    state.adb_path = adb.path();
    state.active_serial = "dev1";
    state.connected = tarvintel_core::parse_device_list("List of devices attached\ndev1 device\n");
    pages::devices::DevicesPage devices(state);  // its first tick waits for a run to join
    ASSERT_TRUE(state.sampler().waiting("dev1"));
    PerfPage perf(state);
    ASSERT_TRUE(QTest::qWaitFor([&] { return devices.figures().battery_percent.has_value(); }, 10000));
    EXPECT_EQ(devices.figures().battery_percent, 80u);
    EXPECT_EQ(devices.figures().temperature, 42.0F);
    ASSERT_TRUE(QTest::qWaitFor([&] { return perf.history().samples().size() == 1; }, 10000));
    EXPECT_EQ(perf.history().samples()[0].temperature, 42.0F);
    // Only the devices page asks for the battery: no run read it without the CPU.
    const auto calls = adb.calls();
    ASSERT_FALSE(calls.empty());
    for (const auto& call : calls) {
        if (call.back().find("dumpsys battery") != std::string::npos) {
            EXPECT_NE(call.back().find("/proc/stat"), std::string::npos) << call.back();
        }
    }
}

}  // namespace
