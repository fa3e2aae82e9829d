#pragma once

#include <QString>
#include <QStringList>

#include "base/result.h"
#include "pages/perf/chart_plot.h"

// The charts module (the chart kit and the OpenGL libraries it needs) is
// loaded with the first plot rather than with the program: loading it cost
// every start about 9 ms of CPU before the first frame.
namespace tarvintel_ui::pages::perf {

inline constexpr char kChartModuleFile[] = "libtarvintel_perf_charts.so";

// The module's maker, loaded once, from beside the program or from the
// program's library folder; the error names what was tried.
tarvintel_core::Result<MakeChartPlot*> chart_plot_maker();
// The maker from the first of `paths` that loads; what each failed with.
tarvintel_core::Result<MakeChartPlot*> load_chart_plot_maker(const QStringList& paths);

// Tests, whose executables lie elsewhere, name the built module.
void set_chart_module_for_testing(const QString& path);

}  // namespace tarvintel_ui::pages::perf
