#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "device/perf.h"
#include "pages/perf/chart_plot.h"

namespace tarvintel_ui::pages::perf {

// Which colour of the chart kit's own series colours a chart draws in.
enum class SeriesColour { First, Second };

// A titled box holding a line chart of one value of the samples, oldest at
// the left, on a fixed 0 to 100 scale without x-axis labels; grid, axes and
// labels take the palette's colours and follow a theme change. When the
// charts module cannot be loaded, the box says why instead.
class PerfChart : public QWidget {
    Q_OBJECT
public:
    using Value = std::function<float(const tarvintel_core::PerfSample&)>;

    PerfChart(const QString& id, const QString& title, Value value, SeriesColour colour, QWidget* parent = nullptr);

    void set_samples(const std::vector<tarvintel_core::PerfSample>& samples);
    // The points drawn, for tests: (sequence number, value).
    QList<QPointF> points() const;

private:
    Value value_;
    std::unique_ptr<ChartPlot> plot_;  // none when the module is missing
};

}  // namespace tarvintel_ui::pages::perf
