/*
 * Opens the ADB service view inside a 460 px wide view dialog titled "ADB 服务", through
 * open_view_dialog.
 */
#include "dialogs/adb_service_dialog.h"

#include "app_state.h"
#include "dialogs/view_dialog.h"

namespace tarvintel_ui::dialogs {

AdbServiceDialog::AdbServiceDialog(AppState& state) : state_(state) {}

void AdbServiceDialog::open(QWidget* window, AppState& state) {
    open_view_dialog(window, QStringLiteral("ADB 服务"), 460, new AdbServiceDialog(state));
}

}  // namespace tarvintel_ui::dialogs
