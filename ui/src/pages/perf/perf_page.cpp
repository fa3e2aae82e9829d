/*
 * Runs the performance page. A self-rescheduling timer asks the device sampler for CPU, memory
 * and, every few samples, temperature readings from the active device, and each usable reply is
 * pushed into a history that drives four metric cards and two charts. refresh picks one of three
 * stacked pages: no device, waiting for the first sample, or the charts. Switching devices and
 * clearing empty the history, and resuming after a pause drops the previous CPU times. The widgets
 * exist only after build. Until then refresh returns at once, while sampling still runs.
 */
#include "pages/perf/perf_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

#include "components/card.h"
#include "components/command_output.h"
#include "components/empty_state.h"
#include "components/error_bar.h"
#include "components/text_label.h"
#include "pages/perf/perf_chart.h"
#include "pages/perf/perf_readings.h"
#include "state/app_state.h"
#include "state/device_sampler.h"
#include "state/start_queue.h"
#include "store/app_log.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::perf {
namespace {

using components::card::MetricCard;
using components::card::Tone;
using tarvintel_core::CpuTimes;
using tarvintel_core::PerfSample;

// Stack indices; they must match the order in which build_ui adds the three pages.
constexpr int kNoDevicePage = 0;
constexpr int kWaitingPage = 1;
constexpr int kChartsPage = 2;

const QString kNone = QStringLiteral("—");

// One decimal as printf writes it: an exact tie rounds to even (36.25 → 36.2).
QString one_decimal(float value) {
    char text[64];
    // 64 bytes hold any float in "%.1f": the largest finite float has 39 integer digits.
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    return QString::fromLatin1(text);
}

QString sample_count_text(uint64_t count) { return QStringLiteral("%1 个采样点").arg(count); }

}  // namespace

// For example, 42.0 gives "42.0%", and no value gives "—".
QString percent_text(const std::optional<float>& percent) {
    return percent ? one_decimal(*percent) + QLatin1Char('%') : kNone;
}

// For example, 36.0 gives "36.0 °C", and no value gives "—".
QString temperature_text(const std::optional<float>& celsius) {
    return celsius ? one_decimal(*celsius) + QStringLiteral(" °C") : kNone;
}

PerfPage::PerfPage(AppState& state, QWidget* parent, PageBuild build) : DeferredPage(build, parent), state_(state) {
    connect(&state_, &AppState::changed, this, [this] { on_device_changed(); });
    // Takes up the current device at once. The refresh inside reset does nothing while the page is
    // unbuilt.
    on_device_changed();
    build_when_due();
    start_soon(this, [this] { loop_tick(); });  // the first tick comes before any wait
}

// Widgets first, because connect_signals and refresh both use them. refresh then sets the texts,
// the checked interval and the visible page.
void PerfPage::build() {
    build_ui();
    connect_signals();
    refresh();
}

void PerfPage::build_ui() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(build_header());

    // The error bar starts empty. refresh shows it only while an error is held.
    error_bar_ = new components::ErrorBar(QString(), nullptr, this);
    error_bar_->setObjectName(QStringLiteral("perf-error"));
    root->addWidget(error_bar_);

    body_ = new QStackedWidget(this);
    body_->setObjectName(QStringLiteral("perf-content"));
    body_->addWidget(new components::EmptyState(QString(), QStringLiteral("请先连接设备并选择"),
                                                QStringLiteral("在「设备」页连接设备后即可监控性能"), body_));
    body_->addWidget(new components::EmptyState(QString(), QStringLiteral("正在等待采样…"),
                                                QStringLiteral("首次采样后即显示指标与趋势"), body_));
    // Added third, matching kChartsPage.
    body_->addWidget(build_charts_body());
    root->addWidget(body_, 1);
}

QWidget* PerfPage::build_header() {
    auto* header = new QWidget(this);
    header->setFixedHeight(48);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("性能监控"), header);
    theme::set_text_size(title, 15);
    row->addWidget(title);
    count_ = components::text_label(QString(), 12, theme::TextRole::Muted, header);
    count_->setObjectName(QStringLiteral("perf-count"));
    row->addWidget(count_);
    row->addStretch(1);
    row->addWidget(components::text_label(QStringLiteral("采样间隔"), 12, theme::TextRole::Muted, header));
    for (size_t i = 0; i < kIntervals.size(); ++i) {
        // The label and the object name both carry the interval in seconds, for example "5s" and
        // "perf-interval:5".
        auto* button = new QPushButton(QStringLiteral("%1s").arg(kIntervals[i]), header);
        button->setObjectName(QStringLiteral("perf-interval:%1").arg(kIntervals[i]));
        button->setCheckable(true);
        interval_buttons_[i] = button;
        row->addWidget(button);
    }
    toggle_ = new QPushButton(header);
    toggle_->setObjectName(QStringLiteral("perf-toggle"));
    row->addWidget(toggle_);
    clear_ = new QPushButton(QStringLiteral("清空"), header);
    clear_->setObjectName(QStringLiteral("perf-clear"));
    theme::set_button_variant(clear_, QStringLiteral("ghost"));
    row->addWidget(clear_);
    return header;
}

QWidget* PerfPage::build_charts_body() {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("perf-body"));
    scroll->setFocusPolicy(Qt::NoFocus);  // Tab stops at the controls inside, not at the area
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* cards = new QWidget(content);
    auto* cards_row = new QHBoxLayout(cards);
    cards_row->setContentsMargins(16, 12, 16, 12);
    cards_row->setSpacing(12);
    // Cards start at "—" until refresh_cards has a sample.
    cpu_card_ = new MetricCard(QStringLiteral("CPU 使用率"), kNone, std::nullopt, Tone::Accent, cards);
    mem_card_ = new MetricCard(QStringLiteral("内存使用率"), kNone, std::nullopt, Tone::Green, cards);
    temperature_card_ = new MetricCard(QStringLiteral("温度"), kNone, std::nullopt, Tone::Orange, cards);
    used_card_ = new MetricCard(QStringLiteral("已用内存"), kNone, std::nullopt, Tone::Violet, cards);
    cpu_card_->setObjectName(QStringLiteral("perf-card-cpu"));
    mem_card_->setObjectName(QStringLiteral("perf-card-mem"));
    temperature_card_->setObjectName(QStringLiteral("perf-card-temperature"));
    used_card_->setObjectName(QStringLiteral("perf-card-used"));
    for (auto* card : {cpu_card_, mem_card_, temperature_card_, used_card_}) cards_row->addWidget(card, 1);
    column->addWidget(cards);

    auto* charts = new QWidget(content);
    auto* charts_column = new QVBoxLayout(charts);
    charts_column->setContentsMargins(16, 12, 16, 12);
    charts_column->setSpacing(16);
    cpu_chart_ = new PerfChart(
        QStringLiteral("perf-cpu-chart"), QStringLiteral("CPU 使用率（%）"),
        [](const PerfSample& s) { return s.cpu_percent; }, SeriesColour::First, charts);
    mem_chart_ = new PerfChart(
        QStringLiteral("perf-mem-chart"), QStringLiteral("内存使用率（%）"),
        [](const PerfSample& s) { return s.mem_percent; }, SeriesColour::Second, charts);
    charts_column->addWidget(cpu_chart_);
    charts_column->addWidget(mem_chart_);
    column->addWidget(charts);
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

void PerfPage::connect_signals() {
    for (size_t i = 0; i < kIntervals.size(); ++i) {
        const uint64_t seconds = kIntervals[i];
        // seconds is captured by value, so each button sets its own interval.
        connect(interval_buttons_[i], &QPushButton::clicked, this, [this, seconds] {
            set_interval(seconds);
            refresh();  // a click on the current interval must not leave it unchecked
        });
    }
    connect(toggle_, &QPushButton::clicked, this, [this] { toggle_running(); });
    connect(clear_, &QPushButton::clicked, this, [this] { clear(); });
}

// The next wait is computed after this tick, so an interval change takes effect from the next
// scheduling. An interval of 0 still waits 1000 ms, and 2 waits 2000 ms.
void PerfPage::loop_tick() {
    take_sample();
    // Owned by the page: the loop ends with it.
    QTimer::singleShot(static_cast<int>(std::max<uint64_t>(interval_secs_, 1) * 1000), this, [this] { loop_tick(); });
}

void PerfPage::take_sample() {
    // A tick that is paused, has no device or still has a request in flight for this device takes
    // no sample, but loop_tick still schedules the next tick.
    if (!running_ || !state_.active_serial || sampling()) return;
    const std::string serial = *state_.active_serial;
    const std::string adb = state_.adb_path.string();
    // The CPU times current at request time become the reply's base, so the usage covers the time
    // between this request and the one before.
    const std::optional<CpuTimes> base = prev_cpu_;
    // Temperature is read on the samples where the count is a multiple of kTemperatureEvery,
    // starting with the first one after a reset.
    const bool read_temperature = sample_count_ % kTemperatureEvery == 0;
    ++sample_count_;
    // Marks this device busy, so overlapping ticks do not stack requests for it.
    sampling_.insert(serial);
    state_.sampler().request(adb, serial, sample_parts(read_temperature), 0, this,
                             [this, base, serial, read_temperature](const tarvintel_core::SampleReadings& read) {
                                 // Cleared before the device check, so a device the user left can
                                 // be sampled again on return.
                                 sampling_.erase(serial);
                                 // The user has left that device: its figures and failures belong to nothing shown.
                                 if (state_.active_serial != serial) return;
                                 apply_sample(sample_readings(read, read_temperature), base);
                             });
}

bool PerfPage::sampling() const { return state_.active_serial && sampling_.count(*state_.active_serial) > 0; }

// CPU and memory must both have been read. Temperature is optional.
void PerfPage::apply_sample(const PerfReadings& readings, const std::optional<CpuTimes>& base) {
    if (readings.cpu && readings.mem) {
        const CpuTimes& now = readings.cpu.value();
        // Without a base, as on the first sample after a reset or resume, CPU usage is recorded as
        // 0.
        const float cpu_percent = base ? tarvintel_core::cpu_usage_percent(*base, now) : 0.0f;
        prev_cpu_ = now;
        // Only a successful read with a value replaces the temperature. Otherwise the last one
        // stays, so samples between temperature reads carry it.
        if (readings.temperature && readings.temperature.value()) last_temperature_ = readings.temperature.value();
        // Each sample records the last known temperature, and the result is kept for the cards.
        last_sample_ = history_.push(cpu_percent, readings.mem.value(), last_temperature_);
        last_meminfo_ = readings.mem.value();
        error_.reset();
    } else {
        // When both reads fail, the CPU error is the one shown and logged.
        const std::string message = !readings.cpu ? readings.cpu.error().fmt() : readings.mem.error().fmt();
        error_ = message;
        tarvintel_core::app_log(tarvintel_core::LogLevel::Warn, "性能采样失败：" + message);
    }
    refresh();
}

void PerfPage::on_device_changed() {
    // Other state changes on the same device leave the history as it is.
    if (state_.active_serial == serial_) return;
    serial_ = state_.active_serial;
    reset();
}

void PerfPage::set_interval(uint64_t seconds) {
    if (seconds == interval_secs_) return;
    interval_secs_ = seconds;
    refresh();
}

void PerfPage::toggle_running() {
    running_ = !running_;
    // Resuming drops the old CPU times, so the first sample after a pause reads 0 instead of
    // averaging over the pause.
    if (running_) prev_cpu_.reset();
    refresh();
}

void PerfPage::clear() { reset(); }

// Zeroing sample_count_ makes the next sample read temperature again.
void PerfPage::reset() {
    history_.clear();
    last_sample_.reset();
    last_meminfo_.reset();
    prev_cpu_.reset();
    last_temperature_.reset();
    sample_count_ = 0;
    error_.reset();
    refresh();
}

void PerfPage::refresh() {
    // Before build, none of the widgets exist.
    if (!built()) return;
    const auto samples = history_.samples();
    count_->setText(sample_count_text(samples.size()));
    // Room for the fullest history, so the header does not shift as samples arrive.
    count_->setMinimumWidth(count_->fontMetrics().horizontalAdvance(sample_count_text(history_.capacity())));
    for (size_t i = 0; i < kIntervals.size(); ++i) {
        // Exactly the button matching interval_secs_ is checked and shown as primary.
        const bool chosen = kIntervals[i] == interval_secs_;
        interval_buttons_[i]->setChecked(chosen);
        theme::set_button_variant(interval_buttons_[i], chosen ? QStringLiteral("primary") : QStringLiteral("ghost"));
    }
    toggle_->setText(running_ ? QStringLiteral("暂停") : QStringLiteral("开始"));
    error_bar_->setVisible(error_.has_value());
    if (error_) error_bar_->set_message(QString::fromStdString(*error_));

    // No device takes precedence over any held samples. An empty history shows the waiting page.
    if (!state_.active_serial) {
        body_->setCurrentIndex(kNoDevicePage);
    } else if (samples.empty()) {
        body_->setCurrentIndex(kWaitingPage);
    } else {
        // Cards and charts are updated only when the charts page is shown.
        body_->setCurrentIndex(kChartsPage);
        refresh_cards();
        cpu_chart_->set_samples(samples);
        mem_chart_->set_samples(samples);
    }
}

void PerfPage::refresh_cards() {
    // Each card reads "—" until a sample exists.
    cpu_card_->set_value(percent_text(last_sample_ ? std::optional(last_sample_->cpu_percent) : std::nullopt));
    mem_card_->set_value(percent_text(last_sample_ ? std::optional(last_sample_->mem_percent) : std::nullopt));
    temperature_card_->set_value(temperature_text(last_sample_ ? last_sample_->temperature : std::nullopt));
    if (last_meminfo_) {
        // Old kernels without MemAvailable count free, buffers and cache as available.
        const uint64_t total = last_meminfo_->mem_total;
        const uint64_t available = tarvintel_core::available_memory_kb(*last_meminfo_);
        // Clamped at zero so that available memory above the total cannot wrap round. For example,
        // a total of 4000000 kB with 1500000 kB available gives 2500000 kB used.
        const QString used = components::format_kb(total > available ? total - available : 0);
        used_card_->set_value(used);
        mem_card_->set_detail(QStringLiteral("已用 %1 / 共 %2").arg(used, components::format_kb(total)));
    } else {
        used_card_->set_value(kNone);
        // With no memory reading, the memory card's detail line is removed.
        mem_card_->set_detail(std::nullopt);
    }
}

}  // namespace tarvintel_ui::pages::perf
