/*
 * Builds the remote-control dialog body, which only keeps the shared AppState, and shows it
 * through open_view_dialog as "遥控器" at width 340.
 */
#include "dialogs/virtual_remote_dialog.h"

#include "app_state.h"
#include "dialogs/view_dialog.h"

namespace tarvintel_ui::dialogs {

VirtualRemoteDialog::VirtualRemoteDialog(AppState& state) : state_(state) {}

void VirtualRemoteDialog::open(QWidget* window, AppState& state) {
    // The widget is created without a parent and handed to open_view_dialog with the window, the
    // title and the width.
    open_view_dialog(window, QStringLiteral("遥控器"), 340, new VirtualRemoteDialog(state));
}

}  // namespace tarvintel_ui::dialogs
