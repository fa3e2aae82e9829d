/*
 * A placeholder page with its title and icon; refreshing hands the shared AppState to the
 * refresh_devices helper.
 */
#include "pages/devices_page.h"

#include "app_state.h"
#include "dialogs/refresh_devices.h"

namespace tarvintel_ui::pages::devices {

DevicesPage::DevicesPage(AppState& state, QWidget* parent) : PagePlaceholder(QStringLiteral("设备"), QStringLiteral("hard-drive"), parent), state_(state) {}

void DevicesPage::refresh_devices() { dialogs::refresh_devices(state_); }

}  // namespace tarvintel_ui::pages::devices
