/*
 * Builds the processes page as a PagePlaceholder with a fixed title and a second string, and keeps
 * the app state.
 */
#include "pages/processes_page.h"

#include "app_state.h"

namespace tarvintel_ui::pages::processes {

ProcessesPage::ProcessesPage(AppState& state, QWidget* parent) : PagePlaceholder(QStringLiteral("进程"), QStringLiteral("cpu"), parent), state_(state) {}

}  // namespace tarvintel_ui::pages::processes
