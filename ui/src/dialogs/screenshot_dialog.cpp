/*
 * Builds the screenshot dialog body, which only keeps the shared AppState, and shows it through
 * open_view_dialog as "截图" at width 520.
 */
#include "dialogs/screenshot_dialog.h"

#include "app_state.h"
#include "dialogs/view_dialog.h"

namespace tarvintel_ui::dialogs {

ScreenshotDialog::ScreenshotDialog(AppState& state) : state_(state) {}

void ScreenshotDialog::open(QWidget* window, AppState& state) {
    // The widget is created without a parent and handed to open_view_dialog with the window, the
    // title and the width.
    open_view_dialog(window, QStringLiteral("截图"), 520, new ScreenshotDialog(state));
}

}  // namespace tarvintel_ui::dialogs
