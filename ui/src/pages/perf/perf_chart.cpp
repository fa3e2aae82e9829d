/*
 * Builds one performance chart: a muted title over a fixed-height card holding either a plot from
 * the charts module or, when the module fails to load, its error in the danger text role.
 * set_samples turns each sample into a (sequence number, chosen value) point and passes the list
 * to the plot. Without a plot it does nothing, and points() reports none. While a plot exists, its
 * line and label colours come from the palette through follow_palette.
 */
#include "pages/perf/perf_chart.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "pages/perf/chart_module.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::perf {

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

    // Every chart shares the one cached load, so only the first chart pays for loading the module.
    const auto maker = chart_plot_maker();
    if (maker.ok()) {
        // Colour First maps to the kit's series 0 and anything else to 1. The box parents the
        // plot's view, and plot_ owns the plot object.
        plot_.reset((*maker)(box, colour == SeriesColour::First ? 0 : 1, id));
        inner->addWidget(plot_->view());
        // Registered only when a plot exists, so the lambda may use plot_ without checking it.
        theme::follow_palette(this, [this] {
            plot_->set_look({theme::colour(&theme::Palette::border), theme::colour(&theme::Palette::muted_foreground)});
        });
    } else {
        auto* failed = new QLabel(QString::fromStdString(maker.error().fmt()), box);
        // The message takes the chart's id, so the same name finds either the plot's view or this
        // label.
        failed->setObjectName(id);
        failed->setWordWrap(true);
        failed->setAlignment(Qt::AlignCenter);
        theme::set_text_size(failed, 12);
        theme::set_text_role(failed, theme::TextRole::Danger);
        inner->addWidget(failed);
    }
    column->addWidget(box);
}

void PerfChart::set_samples(const std::vector<tarvintel_core::PerfSample>& samples) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(samples.size()));
    // The x value is the sample's sequence number, so samples with seq 5 to 9 span x 5 to 9
    // whatever the history holds.
    for (const auto& sample : samples) points.append(QPointF(static_cast<double>(sample.seq), value_(sample)));
    if (plot_) plot_->set_points(points);
}

QList<QPointF> PerfChart::points() const { return plot_ ? plot_->points() : QList<QPointF>(); }

}  // namespace tarvintel_ui::pages::perf
