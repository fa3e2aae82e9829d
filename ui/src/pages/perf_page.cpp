/*
 * Builds the performance page as a titled placeholder that keeps the app state.
 */
#include "pages/perf_page.h"

#include "app_state.h"

namespace tarvintel_ui::pages::perf {

PerfPage::PerfPage(AppState& state, QWidget* parent) : PagePlaceholder(QStringLiteral("性能"), QStringLiteral("chart-pie"), parent), state_(state) {}

}  // namespace tarvintel_ui::pages::perf
