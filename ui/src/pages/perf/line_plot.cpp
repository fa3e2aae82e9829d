// The charts module: the one place that uses the chart kit. Built as a
// module of its own and loaded by chart_module.cpp.
#include <QChart>
#include <QChartView>
#include <QFontDatabase>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <array>

#include "pages/perf/chart_plot.h"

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

// The labels are numbers: in the platform's own family. The program's Chinese
// face is a third taller per line, and the kit cuts labels that do not fit
// between the grid lines to "…".
void set_label_family(QValueAxis* axis) {
    QFont font = axis->labelsFont();
    font.setFamilies({QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()});
    axis->setLabelsFont(font);
}

void colour_axis(QValueAxis* axis, const PlotLook& look) {
    axis->setGridLineColor(look.lines);
    axis->setMinorGridLineColor(look.lines);
    axis->setLinePenColor(look.lines);
    axis->setLabelsColor(look.labels);
}

class LinePlot : public ChartPlot {
public:
    LinePlot(QWidget* parent, int series_colour, const QString& view_name) {
        auto* chart = new QChart;
        chart->legend()->hide();
        chart->setBackgroundVisible(false);
        chart->setMargins(QMargins(0, 0, 0, 0));
        series_ = new QLineSeries(chart);
        series_->setColor(kit_series_colours()[series_colour == 0 ? 0 : 1]);
        chart->addSeries(series_);
        x_axis_ = new QValueAxis(chart);
        x_axis_->setLabelsVisible(false);
        y_axis_ = new QValueAxis(chart);
        y_axis_->setRange(0, 100);
        set_label_family(y_axis_);
        chart->addAxis(x_axis_, Qt::AlignBottom);
        chart->addAxis(y_axis_, Qt::AlignLeft);
        series_->attachAxis(x_axis_);
        series_->attachAxis(y_axis_);

        view_ = new QChartView(chart, parent);
        view_->setObjectName(view_name);
        view_->setFocusPolicy(Qt::NoFocus);  // a picture: nothing in it answers the keyboard
        view_->setRenderHint(QPainter::Antialiasing);
        view_->setStyleSheet(QStringLiteral("background: transparent"));
    }

    QWidget* view() override { return view_; }

    void set_points(const QList<QPointF>& points) override {
        series_->replace(points);
        if (!points.isEmpty()) {
            x_axis_->setRange(points.front().x(), std::max(points.back().x(), points.front().x() + 1));
        }
    }

    QList<QPointF> points() const override { return series_->points(); }

    void set_look(const PlotLook& look) override {
        colour_axis(x_axis_, look);
        colour_axis(y_axis_, look);
    }

private:
    QChartView* view_ = nullptr;
    QLineSeries* series_ = nullptr;
    QValueAxis* x_axis_ = nullptr;
    QValueAxis* y_axis_ = nullptr;
};

}  // namespace
}  // namespace tarvintel_ui::pages::perf

extern "C" Q_DECL_EXPORT tarvintel_ui::pages::perf::ChartPlot* tarvintel_make_chart_plot(QWidget* parent,
                                                                                         int series_colour,
                                                                                         const QString& view_name) {
    return new tarvintel_ui::pages::perf::LinePlot(parent, series_colour, view_name);
}
