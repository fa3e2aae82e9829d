/*
 * Declares ScreenshotDialog. Its constructor is private, so outside code goes through the static
 * open to create and show one.
 */
#pragma once

#include <QWidget>

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::dialogs {

// "截图".
class ScreenshotDialog : public QWidget {
    Q_OBJECT
public:
    static void open(QWidget* window, AppState& state);

private:
    explicit ScreenshotDialog(AppState& state);

    // A reference, so the AppState must outlive the dialog.
    AppState& state_;
};

}  // namespace tarvintel_ui::dialogs
