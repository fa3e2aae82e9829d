#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

class QWidget;

namespace tarvintel_ui::pages::perf {

// The colours a plot takes from the palette: grid and axis lines, and the
// axis labels.
struct PlotLook {
    QColor lines;
    QColor labels;
};

// A line plot of points on a fixed 0 to 100 scale without x-axis labels,
// the x range following the points. Drawn by the chart kit, which lives in
// the charts module (chart_module.h): the program loads it, and the chart
// kit's libraries with it, only when the performance page first shows.
class ChartPlot {
public:
    virtual ~ChartPlot() = default;
    // A child of the parent given to the maker; the parent owns it.
    virtual QWidget* view() = 0;
    virtual void set_points(const QList<QPointF>& points) = 0;
    virtual QList<QPointF> points() const = 0;
    virtual void set_look(const PlotLook& look) = 0;
};

// The module's one entry point: a plot in the chart kit's first (0) or
// second (1) series colour, its view named `view_name`.
using MakeChartPlot = ChartPlot*(QWidget* parent, int series_colour, const QString& view_name);
inline constexpr char kMakeChartPlotSymbol[] = "tarvintel_make_chart_plot";

}  // namespace tarvintel_ui::pages::perf
