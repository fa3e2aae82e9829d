#pragma once

#include "pages/deferred_page.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "device/perf.h"
#include "device/processes.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::components {
class ErrorBar;
}

namespace tarvintel_ui::components::card {
class MetricCard;
}

namespace tarvintel_ui::pages::perf {

class PerfChart;
struct PerfReadings;

// A rolling record of CPU, memory and temperature of the selected device:
// sampled in the background every 1, 2 or 5 seconds from start-up on,
// whether or not the page is shown, while sampling is on and a device is
// selected. A tick that comes while a sample of the device is still running
// starts none, so a slow adb never piles up sample processes; each sample is
// applied when it finishes, against the CPU counters current when it
// started. A sample of a device no longer selected is dropped unseen.
// Samples go through the state's shared sampler, so the devices page's
// quick figures of the same device ride on them.
class PerfPage : public DeferredPage {
    Q_OBJECT
public:
    static constexpr uint64_t kHistoryCapacity = 120;
    static constexpr uint64_t kTemperatureEvery = 5;
    static constexpr std::array<uint64_t, 3> kIntervals = {1, 2, 5};

    PerfPage(AppState& state, QWidget* parent = nullptr, PageBuild build = PageBuild::Now);

    // One tick of the loop: starts a sample when sampling is on, a device is
    // selected and no sample is running.
    void take_sample();
    void apply_sample(const PerfReadings& readings, const std::optional<tarvintel_core::CpuTimes>& base);
    void on_device_changed();
    void set_interval(uint64_t seconds);
    void toggle_running();
    void clear();

    uint64_t interval_secs() const { return interval_secs_; }
    bool running() const { return running_; }
    uint64_t sample_count() const { return sample_count_; }
    // A sample of the selected device is under way.
    bool sampling() const;
    const tarvintel_core::PerfHistory& history() const { return history_; }
    const std::optional<tarvintel_core::PerfSample>& last_sample() const { return last_sample_; }
    const std::optional<tarvintel_core::processes::MemInfo>& last_meminfo() const { return last_meminfo_; }
    const std::optional<tarvintel_core::CpuTimes>& prev_cpu() const { return prev_cpu_; }
    const std::optional<std::string>& error() const { return error_; }

private:
    void build() override;
    void build_ui();
    QWidget* build_header();
    QWidget* build_charts_body();
    void connect_signals();

    void loop_tick();
    void reset();
    void refresh();
    void refresh_cards();

    AppState& state_;
    std::optional<std::string> serial_;
    uint64_t interval_secs_ = 1;
    bool running_ = true;
    uint64_t sample_count_ = 0;
    std::set<std::string> sampling_;  // the devices whose sample's adb run is under way
    std::optional<tarvintel_core::CpuTimes> prev_cpu_;
    std::optional<tarvintel_core::processes::MemInfo> last_meminfo_;
    std::optional<float> last_temperature_;
    tarvintel_core::PerfHistory history_{kHistoryCapacity};
    std::optional<tarvintel_core::PerfSample> last_sample_;
    std::optional<std::string> error_;

    QLabel* count_ = nullptr;
    std::array<QPushButton*, 3> interval_buttons_{};
    QPushButton* toggle_ = nullptr;
    QPushButton* clear_ = nullptr;
    components::ErrorBar* error_bar_ = nullptr;
    QStackedWidget* body_ = nullptr;
    components::card::MetricCard* cpu_card_ = nullptr;
    components::card::MetricCard* mem_card_ = nullptr;
    components::card::MetricCard* temperature_card_ = nullptr;
    components::card::MetricCard* used_card_ = nullptr;
    PerfChart* cpu_chart_ = nullptr;
    PerfChart* mem_chart_ = nullptr;
};

// Texts of the cards: one decimal and the unit, or "—" without a value.
QString percent_text(const std::optional<float>& percent);
QString temperature_text(const std::optional<float>& celsius);

}  // namespace tarvintel_ui::pages::perf
