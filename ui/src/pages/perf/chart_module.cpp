/*
 * Finds the charts module at run time and hands out its single plot maker. chart_plot_maker loads
 * the module on its first call, from the candidate paths, and caches the result for the rest of
 * the program, error included. set_chart_module_for_testing therefore has an effect only if it
 * runs before that first call.
 */
#include "pages/perf/chart_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>

namespace tarvintel_ui::pages::perf {
namespace {

// A function-local static, so the path exists before any caller sets or reads it.
QString& module_for_testing() {
    static QString path;
    return path;
}

// Beside the program (the build tree), then in its installed library folder.
QStringList module_candidates() {
    // A test path replaces both usual candidates.
    if (!module_for_testing().isEmpty()) return {module_for_testing()};
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.filePath(QString::fromLatin1(kChartModuleFile)),
            QDir::cleanPath(program.filePath(
                QStringLiteral("../%1/tarvintel/%2")
                    .arg(QString::fromLatin1(TARVINTEL_INSTALLED_LIBDIR), QString::fromLatin1(kChartModuleFile))))};
}

}  // namespace

tarvintel_core::Result<MakeChartPlot*> load_chart_plot_maker(const QStringList& paths) {
    QStringList failures;
    for (const QString& path : paths) {
        // Never unloaded: the plots it made run its code until the end.
        auto* library = new QLibrary(path);
        // The first path that resolves the symbol wins, and later paths are not tried.
        if (auto* maker = reinterpret_cast<MakeChartPlot*>(library->resolve(kMakeChartPlotSymbol))) return maker;
        failures << library->errorString();
        delete library;
    }
    // Each failure's message, joined by "；", so two bad paths give both reasons in one error.
    return tarvintel_core::CoreError::io(QStringLiteral("图表组件无法加载：%1").arg(failures.join("；")).toStdString());
}

tarvintel_core::Result<MakeChartPlot*> chart_plot_maker() {
    // The result is a static, so a failure is cached too and a module that appears later is not
    // picked up.
    static const tarvintel_core::Result<MakeChartPlot*> maker = load_chart_plot_maker(module_candidates());
    return maker;
}

void set_chart_module_for_testing(const QString& path) { module_for_testing() = path; }

}  // namespace tarvintel_ui::pages::perf
