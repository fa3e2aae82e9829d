// The apps list with 10,000 apps: converting and sorting one load, the search
// run on every change of the query, and one paint of the shown table.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTableView>

#include <string>
#include <vector>

#include "pages/apps/app_row.h"
#include "pages/apps/apps_content.h"

namespace {

using namespace tarvintel_ui::pages::apps;

constexpr int kApps = 10'000;

// A whole 48 × 48 PNG in Base64, as the agent sends an app's icon, so that
// the icons are decoded rather than rejected.
std::string icon_base64() {
    QImage icon(48, 48, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x3B, 0x82, 0xF6));
    painter.drawRoundedRect(QRectF(4, 4, 40, 40), 10, 10);
    painter.end();
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    icon.save(&png, "PNG");
    return png.data().toBase64().toStdString();
}

std::vector<tarvintel_core::agent::AgentApp> agent_apps() {
    const std::string icon = icon_base64();
    std::vector<tarvintel_core::agent::AgentApp> apps;
    for (int i = 0; i < kApps; ++i) {
        tarvintel_core::agent::AgentApp app;
        // Because 7919 shares no factor with 10,000, i → (i × 7919) % 10,000 hits every value
        // once, so all package names differ. They also come out of label order (i = 2 gives
        // com.vendor5838.app), so the sort does real work.
        app.package = "com.vendor" + std::to_string((i * 7919) % kApps) + ".app";
        app.label = "Application " + std::to_string(i);
        app.version_name = "1." + std::to_string(i);
        // Every third app is a system app: i = 0, 3, … 9999 gives 3,334 of them.
        app.is_system = i % 3 == 0;
        app.icon = icon;
        apps.push_back(std::move(app));
    }
    return apps;
}

std::vector<AppRow> rows() {
    std::vector<AppRow> out;
    for (const auto& app : agent_apps()) out.push_back(AppRow::from_agent_app(app));
    sort_rows(out);
    return out;
}

void BM_ConvertAndSortOneLoad(benchmark::State& state) {
    const auto apps = agent_apps();
    for (auto _ : state) {
        std::vector<AppRow> out;
        // A fresh vector each iteration means every conversion and the whole sort are timed, not
        // only their first run.
        out.reserve(apps.size());
        for (const auto& app : apps) out.push_back(AppRow::from_agent_app(app));
        sort_rows(out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ConvertAndSortOneLoad)->Unit(benchmark::kMillisecond);

void BM_SearchOneQuery(benchmark::State& state) {
    const std::vector<AppRow> all = rows();
    // The query keeps its spaces around the text; what filter_by_query does with them is its own
    // affair.
    const QString query = QStringLiteral("  Application 99 ");
    // Taking the size uses the filtered result, so the search can't be optimized away.
    for (auto _ : state) benchmark::DoNotOptimize(filter_by_query(all, query).size());
}
BENCHMARK(BM_SearchOneQuery)->Unit(benchmark::kMicrosecond);

void BM_ShowAndPaintTheTable(benchmark::State& state) {
    const std::vector<AppRow> all = rows();
    AppsContent content;
    content.resize(1000, 700);
    content.show_view(ContentView::Table, AppFilter::All);
    content.show();
    // One image is painted over in every iteration, so allocating it is not timed.
    QImage frame(content.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Each iteration hands over the rows again, so filling the table, the selected package,
        // scrolling and rendering are all timed.
        content.show_rows(filter_by_query(all, QString()), std::string("com.vendor5.app"));
        // Row 5,000 is mid-list, so the painted rows lie far from the top.
        content.table()->scrollTo(content.table()->model()->index(kApps / 2, 0));
        QPainter painter(&frame);
        content.render(&painter);
    }
}
BENCHMARK(BM_ShowAndPaintTheTable)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets the benchmark run without a display, unless the caller picked a
    // platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
