/*
 * Builds the settings page as a titled placeholder that keeps a reference to the shared state.
 */
#include "pages/settings_page.h"

#include "app_state.h"

namespace tarvintel_ui::pages::settings {

SettingsPage::SettingsPage(AppState& state, QWidget* parent) : PagePlaceholder(QStringLiteral("设置"), QStringLiteral("settings"), parent), state_(state) {}

}  // namespace tarvintel_ui::pages::settings
