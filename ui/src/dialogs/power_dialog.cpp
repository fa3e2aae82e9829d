/*
 * Builds the power dialog body, which only keeps the shared AppState, and shows it through
 * open_view_dialog as "电源管理" at width 420.
 */
#include "dialogs/power_dialog.h"

#include "app_state.h"
#include "dialogs/view_dialog.h"

namespace tarvintel_ui::dialogs {

// The AppState is held by reference, so it must outlive this widget.
PowerDialog::PowerDialog(AppState& state) : state_(state) {}

void PowerDialog::open(QWidget* window, AppState& state) {
    // The widget is created without a parent and handed to open_view_dialog together with the
    // window, the title and the width.
    open_view_dialog(window, QStringLiteral("电源管理"), 420, new PowerDialog(state));
}

}  // namespace tarvintel_ui::dialogs
