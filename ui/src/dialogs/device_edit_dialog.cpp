/*
 * Opens the "编辑设备" dialog: a new DeviceEditDialog, which keeps a reference to the app state, is
 * handed to open_view_dialog.
 */
#include "dialogs/device_edit_dialog.h"

#include "app_state.h"
#include "dialogs/view_dialog.h"

namespace tarvintel_ui::dialogs {

DeviceEditDialog::DeviceEditDialog(AppState& state) : state_(state) {}

void DeviceEditDialog::open(QWidget* window, AppState& state, std::string serial) {
    (void)serial;
    open_view_dialog(window, QStringLiteral("编辑设备"), 420, new DeviceEditDialog(state));
}

}  // namespace tarvintel_ui::dialogs
