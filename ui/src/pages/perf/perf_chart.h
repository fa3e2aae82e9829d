#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "device/perf.h"

class QChartView;
class QLineSeries;
class QValueAxis;

namespace tarvintel_ui::pages::perf {

// Which colour of the chart kit's own series colours a chart draws in.
enum class SeriesColour { First, Second };

// A titled box holding a line chart of one value of the samples, oldest at
// the left, on a fixed 0 to 100 scale without x-axis labels; grid, axes and
// labels take the palette's colours and follow a theme change.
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
    QLineSeries* series_ = nullptr;
    QValueAxis* x_axis_ = nullptr;
};

}  // namespace tarvintel_ui::pages::perf
