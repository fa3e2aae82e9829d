/*
 * Opens a 连接设备 view dialog 460 px wide whose body holds only a reference to the app state and
 * builds no controls.
 */
#include "dialogs/connect_dialog.h"

#include "app_state.h"
#include "dialogs/view_dialog.h"

namespace tarvintel_ui::dialogs {

ConnectDialog::ConnectDialog(AppState& state) : state_(state) {}

void ConnectDialog::open(QWidget* window, AppState& state, bool start_discovery) {
    (void)start_discovery;
    open_view_dialog(window, QStringLiteral("连接设备"), 460, new ConnectDialog(state));
}

}  // namespace tarvintel_ui::dialogs
