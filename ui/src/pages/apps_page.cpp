/*
 * Builds the apps page as a placeholder titled "应用", keeping the given AppState reference.
 */
#include "pages/apps_page.h"

#include "app_state.h"

namespace tarvintel_ui::pages::apps {

AppsPage::AppsPage(AppState& state, QWidget* parent) : PagePlaceholder(QStringLiteral("应用"), QStringLiteral("layout-dashboard"), parent), state_(state) {}

}  // namespace tarvintel_ui::pages::apps
