/*
 * Opens the "发现设备" dialog: a new DiscoverDialog, which keeps a reference to the app state, is
 * handed to open_view_dialog.
 */
#include "dialogs/discover_dialog.h"

#include "app_state.h"
#include "dialogs/view_dialog.h"

namespace tarvintel_ui::dialogs {

DiscoverDialog::DiscoverDialog(AppState& state) : state_(state) {}

void DiscoverDialog::open(QWidget* window, AppState& state) {
    open_view_dialog(window, QStringLiteral("发现设备"), 560, new DiscoverDialog(state));
}

}  // namespace tarvintel_ui::dialogs
