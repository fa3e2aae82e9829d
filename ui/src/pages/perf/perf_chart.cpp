#include "pages/perf/perf_chart.h"

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <array>

#include "theme/theme.h"

namespace tarvintel_ui::pages::perf {
namespace {

// The first two series colours of the chart kit's light theme.
const std::array<QColor, 2>& kit_series_colours() {
    static const std::array<QColor, 2> colours = [] {
        QChart chart;
        auto* first = new QLineSeries;
        auto* second = new QLineSeries;
        chart.addSeries(first);
        chart.addSeries(second);
        return std::array<QColor, 2>{first->color(), second->color()};
    }();
    return colours;
}

// Grid, axis lines and labels in the palette's colours, so that the data
// line stands out on either base.
void colour_axis(QValueAxis* axis) {
    const QColor border = theme::colour(&theme::Palette::border);
    axis->setGridLineColor(border);
    axis->setMinorGridLineColor(border);
    axis->setLinePenColor(border);
    axis->setLabelsColor(theme::colour(&theme::Palette::muted_foreground));
}

}  // namespace

PerfChart::PerfChart(const QString& id, const QString& title, Value value, SeriesColour colour, QWidget* parent)
    : QWidget(parent), value_(std::move(value)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* heading = new QLabel(title, this);
    theme::set_text_size(heading, 12);
    theme::set_text_role(heading, theme::TextRole::Muted);
    column->addWidget(heading);

    auto* box = new QFrame(this);
    box->setProperty("surface", QStringLiteral("card"));
    box->setFixedHeight(160);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(8, 8, 8, 8);

    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    series_ = new QLineSeries(chart);
    series_->setColor(kit_series_colours()[colour == SeriesColour::First ? 0 : 1]);
    chart->addSeries(series_);
    x_axis_ = new QValueAxis(chart);
    x_axis_->setLabelsVisible(false);
    auto* y_axis = new QValueAxis(chart);
    y_axis->setRange(0, 100);
    chart->addAxis(x_axis_, Qt::AlignBottom);
    chart->addAxis(y_axis, Qt::AlignLeft);
    series_->attachAxis(x_axis_);
    series_->attachAxis(y_axis);
    theme::follow_palette(this, [this, y_axis] {
        colour_axis(x_axis_);
        colour_axis(y_axis);
    });

    auto* view = new QChartView(chart, box);
    view->setObjectName(id);
    view->setFocusPolicy(Qt::NoFocus);  // a picture: nothing in it answers the keyboard
    view->setRenderHint(QPainter::Antialiasing);
    view->setStyleSheet(QStringLiteral("background: transparent"));
    inner->addWidget(view);
    column->addWidget(box);
}

void PerfChart::set_samples(const std::vector<tarvintel_core::PerfSample>& samples) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(samples.size()));
    for (const auto& sample : samples) points.append(QPointF(static_cast<double>(sample.seq), value_(sample)));
    series_->replace(points);
    if (!points.isEmpty()) x_axis_->setRange(points.front().x(), std::max(points.back().x(), points.front().x() + 1));
}

QList<QPointF> PerfChart::points() const { return series_->points(); }

}  // namespace tarvintel_ui::pages::perf
